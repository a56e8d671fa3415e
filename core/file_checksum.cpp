// File hashing: files are streamed through one buffer per call; the abort
// test runs once per block that delivered data, before the block is hashed.
#include "core/file_checksum.h"

#include "core/long_path.h"
#include "core/platform/file_system.h"
#include "core/platform/hashing.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <array>
#include <string>
#include <memory>

namespace {

// Sets the caller's failure text, when it asked for one.
void note(std::string *failure, std::string reason) {
  if (failure) *failure = std::move(reason);
}

constexpr const char *hash_library_failed = "the hash library failed";

// Feeds the file's bytes to feed(data, size) block by block. False when the
// file does not open, a read fails part way (the digest of a prefix would be
// a wrong result, not a partial one), the abort test says stop, or feed
// refuses a block; failure then says why (nothing for an abort).
template <class Feed>
bool read_file_blocks(const std::u16string &path, const ChecksumAbort &abort,
                      std::string *failure, Feed &&feed) {
  note(failure, {});
  platform::FileReader reader;
  if (!reader.open(add_long_path_prefix(path))) {
    note(failure, reader.failure());
    return false;
  }
  // Every byte read is written before it is used: no need to clear the block.
  const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(checksum_block_size);
  for (;;) {
    const auto block = reader.read(buffer.get(), checksum_block_size);
    if (block.failed) {
      note(failure, reader.failure());
      return false;
    }
    if (block.count == 0) return true;
    if (abort && abort()) return false;
    if (!feed(buffer.get(), block.count)) {
      note(failure, hash_library_failed);
      return false;
    }
  }
}

// Slicing-by-8 tables of the reflected polynomial 0xEDB88320; row 0 is the
// classic byte-at-a-time table. Built once per process, on first use
// (function-local statics initialise once even when threads race).
struct Crc32Tables {
  std::array<std::array<std::uint32_t, 256>, 8> rows{};
  Crc32Tables() {
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t crc = i;
      for (int bit = 0; bit < 8; ++bit)
        crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0u);
      rows[0][i] = crc;
    }
    for (std::uint32_t i = 0; i < 256; ++i)
      for (std::size_t row = 1; row < rows.size(); ++row)
        rows[row][i] = (rows[row - 1][i] >> 8) ^ rows[0][rows[row - 1][i] & 0xFF];
  }
};

const Crc32Tables &crc32_tables() {
  static const Crc32Tables tables;
  return tables;
}

struct Xxh64StateDeleter {
  void operator()(XXH64_state_t *state) const { XXH64_freeState(state); }
};

} // namespace

std::uint32_t crc32_update(std::uint32_t crc, const void *data, std::size_t size) {
  const auto &t = crc32_tables().rows;
  const auto *bytes = static_cast<const unsigned char *>(data);
  crc = ~crc;
  while (size >= 8) {
    const std::uint32_t low = crc ^ (std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                                     std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24);
    crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
          t[3][bytes[4]] ^ t[2][bytes[5]] ^ t[1][bytes[6]] ^ t[0][bytes[7]];
    bytes += 8;
    size -= 8;
  }
  while (size--)
    crc = t[0][(crc ^ *bytes++) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::u16string bytes_to_hex(const unsigned char *bytes, std::size_t count) {
  static constexpr char16_t digits[] = u"0123456789abcdef";
  std::u16string text;
  text.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    text.push_back(digits[bytes[i] >> 4]);
    text.push_back(digits[bytes[i] & 0xF]);
  }
  return text;
}

std::u16string compute_file_hash(const std::u16string &path, const std::u16string &algorithm,
                                 const ChecksumAbort &abort, std::string *failure) {
  auto engine = platform::DigestEngine::create(algorithm);
  if (!engine) {
    note(failure, hash_library_failed);
    return {};
  }
  const bool complete =
      read_file_blocks(path, abort, failure, [&](const unsigned char *data, std::size_t size) {
        return engine->update(data, size);
      });
  if (!complete) return {};
  const auto digest = engine->finish();
  if (!digest) note(failure, hash_library_failed);
  return digest ? bytes_to_hex(digest->data(), digest->size()) : std::u16string();
}

std::u16string compute_file_crc32(const std::u16string &path, const ChecksumAbort &abort,
                                  std::string *failure) {
  std::uint32_t crc = 0;
  const bool complete =
      read_file_blocks(path, abort, failure, [&](const unsigned char *data, std::size_t size) {
        crc = crc32_update(crc, data, size);
        return true;
      });
  if (!complete) return {};
  const unsigned char bytes[4] = {
      static_cast<unsigned char>(crc >> 24), static_cast<unsigned char>(crc >> 16),
      static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)};
  return bytes_to_hex(bytes, sizeof bytes);
}

std::u16string compute_file_xxhash64(const std::u16string &path, const ChecksumAbort &abort,
                                     std::string *failure) {
  std::unique_ptr<XXH64_state_t, Xxh64StateDeleter> state(XXH64_createState());
  if (!state || XXH64_reset(state.get(), 0) != XXH_OK) {
    note(failure, hash_library_failed);
    return {};
  }
  const bool complete =
      read_file_blocks(path, abort, failure, [&](const unsigned char *data, std::size_t size) {
        return XXH64_update(state.get(), data, size) == XXH_OK;
      });
  if (!complete) return {};
  XXH64_canonical_t canonical;
  XXH64_canonicalFromHash(&canonical, XXH64_digest(state.get()));
  return bytes_to_hex(canonical.digest, sizeof canonical.digest);
}

std::u16string compute_file_checksum(const std::u16string &path, ChecksumType type,
                                     const ChecksumAbort &abort, std::string *failure) {
  switch (type) {
  case ChecksumType::MD5:
    return compute_file_hash(path, u"MD5", abort, failure);
  case ChecksumType::SHA1:
    return compute_file_hash(path, u"SHA1", abort, failure);
  case ChecksumType::SHA256:
    return compute_file_hash(path, u"SHA256", abort, failure);
  case ChecksumType::SHA512:
    return compute_file_hash(path, u"SHA512", abort, failure);
  case ChecksumType::CRC32:
    return compute_file_crc32(path, abort, failure);
  case ChecksumType::XXHash64:
    return compute_file_xxhash64(path, abort, failure);
  }
  note(failure, "unknown checksum type");
  return {};
}
