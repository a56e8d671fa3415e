// File hashing: MD5, SHA-1, SHA-256 and SHA-512 through the system's crypto
// library, our own CRC-32 and XXH64, each as lower-case hexadecimal text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// The checksum types, in the order user interfaces list them; the values are
// the ids stored in the items' checksum caches.
enum class ChecksumType : std::int32_t {
  MD5 = 0,
  SHA1 = 1,
  SHA256 = 2,
  SHA512 = 3,
  CRC32 = 4,
  XXHash64 = 5,
};

// Asked once for each block that delivered data, before it is hashed; true
// stops the hashing and gives empty text. May be empty.
using ChecksumAbort = std::function<bool()>;

// Bytes requested per read. Large enough that reading costs little next to
// hashing, small enough that the block is still in the core's own cache when
// it is hashed (a fast hash is bound by memory traffic); the abort test runs
// once per block.
inline constexpr std::size_t checksum_block_size = 256 * 1024;

// The digest of the file at the full path (no long-path prefix) as lower-case
// hexadecimal text. Empty text when the file cannot be opened or is no
// regular file (a pipe or a device is never read), a read fails part way, the
// hash library fails, the abort test says stop, or the type is not one of the
// six; only allocation failures raise. When failure is given, it is set to
// why the digest is missing ("Permission denied", "not a regular file"), or
// left empty after success and after an abort.
std::u16string compute_file_checksum(const std::u16string &path, ChecksumType type,
                                     const ChecksumAbort &abort = {},
                                     std::string *failure = nullptr);

// The three methods behind compute_file_checksum, with the same result rules.
// The algorithm is a CNG identifier: "MD5", "SHA1", "SHA256" or "SHA512".
std::u16string compute_file_hash(const std::u16string &path, const std::u16string &algorithm,
                                 const ChecksumAbort &abort = {}, std::string *failure = nullptr);
std::u16string compute_file_crc32(const std::u16string &path, const ChecksumAbort &abort = {},
                                  std::string *failure = nullptr);
std::u16string compute_file_xxhash64(const std::u16string &path, const ChecksumAbort &abort = {},
                                     std::string *failure = nullptr);

// CRC-32 (the one of zlib and ZIP) over memory: start with 0, feed the result
// back in to continue over the next bytes.
// The processor's own instructions where it has them (carry-less
// multiplication on x64, the CRC32 instructions on ARM64), else tables.
std::uint32_t crc32_update(std::uint32_t crc, const void *data, std::size_t size);
// The same through the tables alone, as every processor without those
// instructions computes it.
std::uint32_t crc32_update_with_tables(std::uint32_t crc, const void *data, std::size_t size);
// Whether crc32_update takes the processor's own instructions on this one.
bool crc32_uses_instructions();

// Two lower-case hexadecimal digits per byte, high four bits first.
std::u16string bytes_to_hex(const unsigned char *bytes, std::size_t count);
