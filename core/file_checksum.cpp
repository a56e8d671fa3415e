// File hashing: files are streamed through one read block each; the abort
// test runs once per block that delivered data, before the block is hashed.
#include "core/file_checksum.h"

#include "core/long_path.h"
#include "core/platform/file_system.h"
#include "core/platform/hashing.h"
#include "core/platform/processors.h"
#include "core/spare_blocks.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <array>
#include <memory>
#include <string>
#include <utility>

// Carry-less multiplication for CRC-32 on x86-64, chosen at run time from the
// processor's features; on ARM64 the CRC32 instructions, where the system
// reports them (every ARM64 processor that runs Windows has them; elsewhere
// they are compiled in only when the compiler is told the processor has them);
// the tables serve every other processor.
#if defined(__x86_64__) || defined(_M_X64)
#define PELORIN_CRC32_CLMUL 1
#include <immintrin.h>
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#define PELORIN_CLMUL_TARGET
#else
#define PELORIN_CLMUL_TARGET __attribute__((target("pclmul,sse4.1")))
#endif
#else
#define PELORIN_CRC32_CLMUL 0
#endif
#if defined(_M_ARM64) || (defined(__aarch64__) && (defined(_WIN32) || defined(__ARM_FEATURE_CRC32)))
#define PELORIN_CRC32_ARM 1
#include <arm_acle.h>
#include <cstring>
#if defined(_MSC_VER) && !defined(__clang__)
#define PELORIN_CRC_TARGET
#else
#define PELORIN_CRC_TARGET __attribute__((target("crc")))
#endif
#else
#define PELORIN_CRC32_ARM 0
#endif

namespace {

// Sets the caller's failure text, when it asked for one.
void note(std::string *failure, std::string reason) {
  if (failure) *failure = std::move(reason);
}

constexpr const char *hash_library_failed = "the hash library failed";

// A read block taken for one file and handed back for the next: a block this
// size is mapped fresh by the allocator each time, and for a small file
// mapping and touching it costs more than hashing the file. At most one spare
// block per thread that hashed at the same time is kept. The pool is shared,
// not thread_local: in the mingw-w64 build a thread_local pool was freed
// before its destructor ran at a worker's exit, a heap corruption that showed
// as wrong digests and crashes.
class ReadBlock {
public:
  ReadBlock() {
    std::size_t size = 0;
    block_ = static_cast<unsigned char *>(spare().take(checksum_block_size, size));
    if (!block_) block_ = static_cast<unsigned char *>(::operator new(checksum_block_size));
  }
  ~ReadBlock() {
    if (!spare().keep(block_, checksum_block_size)) ::operator delete(block_);
  }
  ReadBlock(const ReadBlock &) = delete;
  ReadBlock &operator=(const ReadBlock &) = delete;
  unsigned char *get() const { return block_; }

private:
  static SpareBlocks &spare() {
    static SpareBlocks blocks;
    return blocks;
  }
  unsigned char *block_;
};

// Feeds the file's bytes to feed(data, size) block by block. False when the
// file does not open, a read fails part way (the digest of a prefix would be
// a wrong result, not a partial one), the abort test says stop, or feed
// refuses a block; failure then says why (nothing for an abort).
template <class Feed>
bool read_file_blocks(const std::u16string &path, const ChecksumAbort &abort, std::string *failure,
                      Feed &&feed) {
  note(failure, {});
  platform::FileReader reader;
  if (!reader.open(add_long_path_prefix(path))) {
    note(failure, reader.failure());
    return false;
  }
  // Every byte read is written before it is used: no need to clear it.
  const ReadBlock buffer;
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

// Slicing by 8: eight table lookups per 8 bytes. crc is the working register
// (preset and final inversion are the caller's).
std::uint32_t crc32_tables_update(std::uint32_t crc, const unsigned char *bytes, std::size_t size) {
  const auto &t = crc32_tables().rows;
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
  return crc;
}

#if PELORIN_CRC32_CLMUL

// Folding with carry-less multiplication (PCLMULQDQ): four 128-bit lanes are
// each multiplied forward by 512 bits and XORed with the next 64 bytes, then
// folded into one lane, reduced to 64 bits and brought to 32 by a Barrett
// reduction. The constants are powers of x modulo the bit-reflected
// polynomial 0x1DB710641 (k1 = x^(4*128+32), k2 = x^(4*128-32), k3 = x^(128+32),
// k4 = x^(128-32), k5 = x^64, mod P) and the Barrett pair (P, x^64 / P).
// size is at least 64 and a multiple of 16; crc is the working register.
PELORIN_CLMUL_TARGET inline __m128i load(const unsigned char *at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
}

// One lane multiplied forward by the fold constants and XORed with data.
PELORIN_CLMUL_TARGET inline __m128i fold(__m128i lane, __m128i constants, __m128i data) {
  const __m128i low = _mm_clmulepi64_si128(lane, constants, 0x00);
  const __m128i high = _mm_clmulepi64_si128(lane, constants, 0x11);
  return _mm_xor_si128(_mm_xor_si128(high, low), data);
}

PELORIN_CLMUL_TARGET
std::uint32_t crc32_clmul_update(std::uint32_t crc, const unsigned char *bytes, std::size_t size) {
  alignas(16) static const std::uint64_t k1k2[] = {0x0154442bd4, 0x01c6e41596};
  alignas(16) static const std::uint64_t k3k4[] = {0x01751997d0, 0x00ccaa009e};
  alignas(16) static const std::uint64_t k5k0[] = {0x0163cd6124, 0x0000000000};
  alignas(16) static const std::uint64_t poly[] = {0x01db710641, 0x01f7011641};

  __m128i x1 = _mm_xor_si128(load(bytes), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = load(bytes + 16);
  __m128i x3 = load(bytes + 32);
  __m128i x4 = load(bytes + 48);
  bytes += 64;
  size -= 64;

  __m128i k = _mm_load_si128(reinterpret_cast<const __m128i *>(k1k2));
  while (size >= 64) {
    x1 = fold(x1, k, load(bytes));
    x2 = fold(x2, k, load(bytes + 16));
    x3 = fold(x3, k, load(bytes + 32));
    x4 = fold(x4, k, load(bytes + 48));
    bytes += 64;
    size -= 64;
  }

  k = _mm_load_si128(reinterpret_cast<const __m128i *>(k3k4));
  x1 = fold(x1, k, x2);
  x1 = fold(x1, k, x3);
  x1 = fold(x1, k, x4);
  while (size >= 16) {
    x1 = fold(x1, k, load(bytes));
    bytes += 16;
    size -= 16;
  }

  // 128 bits to 64.
  const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
  __m128i x2r = _mm_clmulepi64_si128(x1, k, 0x10);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2r);
  k = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(k5k0));
  x2r = _mm_srli_si128(x1, 4);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x00), x2r);

  // Barrett reduction to 32 bits.
  k = _mm_load_si128(reinterpret_cast<const __m128i *>(poly));
  x2r = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x10);
  x2r = _mm_clmulepi64_si128(_mm_and_si128(x2r, low32), k, 0x00);
  x1 = _mm_xor_si128(x1, x2r);
  return static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
}

bool cpu_has_clmul() {
#if defined(_MSC_VER) && !defined(__clang__)
  int registers[4];
  __cpuid(registers, 1);
  const bool sse41 = (registers[2] & (1 << 19)) != 0;
  const bool pclmul = (registers[2] & (1 << 1)) != 0;
  return sse41 && pclmul;
#else
  return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
#endif
}

#endif // PELORIN_CRC32_CLMUL

#if PELORIN_CRC32_ARM

// The CRC32 instructions compute this very CRC (the reflected polynomial
// 0xEDB88320): single bytes up to an 8-byte boundary, then 8 bytes at a time,
// then the last bytes. crc is the working register.
PELORIN_CRC_TARGET
std::uint32_t crc32_arm_update(std::uint32_t crc, const unsigned char *bytes, std::size_t size) {
  while (size && (reinterpret_cast<std::uintptr_t>(bytes) & 7)) {
    crc = __crc32b(crc, *bytes++);
    --size;
  }
  while (size >= 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    crc = __crc32d(crc, word);
    bytes += 8;
    size -= 8;
  }
  while (size--)
    crc = __crc32b(crc, *bytes++);
  return crc;
}

#endif // PELORIN_CRC32_ARM

} // namespace

bool crc32_uses_instructions() {
#if PELORIN_CRC32_CLMUL
  static const bool has = cpu_has_clmul();
  return has;
#elif PELORIN_CRC32_ARM
  static const bool has = platform::processor_has_crc32_instructions();
  return has;
#else
  return false;
#endif
}

std::uint32_t crc32_update(std::uint32_t crc, const void *data, std::size_t size) {
  const auto *bytes = static_cast<const unsigned char *>(data);
  crc = ~crc;
#if PELORIN_CRC32_CLMUL
  if (size >= 64 && crc32_uses_instructions()) {
    const std::size_t folded = size & ~std::size_t(15);
    crc = crc32_clmul_update(crc, bytes, folded);
    bytes += folded;
    size -= folded;
  }
#elif PELORIN_CRC32_ARM
  if (crc32_uses_instructions()) return ~crc32_arm_update(crc, bytes, size);
#endif
  return ~crc32_tables_update(crc, bytes, size);
}

std::uint32_t crc32_update_with_tables(std::uint32_t crc, const void *data, std::size_t size) {
  return ~crc32_tables_update(~crc, static_cast<const unsigned char *>(data), size);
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
