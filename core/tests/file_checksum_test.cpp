// File hashing: standard digests, the block rule of the abort test, and the
// failures that give empty text.
#include "core/file_checksum.h"

#include "core/platform/file_system.h"
#include "core/platform/processors.h"
#include "core/tests/test_support.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

std::string narrow(const std::u16string &text) {
  return std::string(text.begin(), text.end());
}

struct DigestCase {
  ChecksumType type;
  const char *empty;
  const char *abc;
};

const DigestCase digest_cases[] = {
    {ChecksumType::MD5, "d41d8cd98f00b204e9800998ecf8427e", "900150983cd24fb0d6963f7d28e17f72"},
    {ChecksumType::SHA1, "da39a3ee5e6b4b0d3255bfef95601890afd80709",
     "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {ChecksumType::SHA256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
     "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {ChecksumType::SHA512,
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877ee"
     "c2f63b931bd47417a81a538327af927da3e",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3fee"
     "bbd454d4423643ce80e2a9ac94fa54ca49f"},
    {ChecksumType::CRC32, "00000000", "352441c2"},
    {ChecksumType::XXHash64, "ef46db3751d8e999", "44bc2cf5ad770999"},
};

TEST(FileChecksum, StandardDigests) {
  TempFolder temp;
  temp.write_file(u"empty");
  temp.write_file(u"abc", "abc");
  temp.write_file(u"digits", "123456789");
  for (const auto &c : digest_cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    EXPECT_EQ(narrow(compute_file_checksum(temp.windows_path(u"empty"), c.type)), c.empty);
    EXPECT_EQ(narrow(compute_file_checksum(temp.windows_path(u"abc"), c.type)), c.abc);
  }
  EXPECT_EQ(narrow(compute_file_crc32(temp.windows_path(u"digits"))), "cbf43926");
  EXPECT_EQ(narrow(compute_file_hash(temp.windows_path(u"abc"), u"SHA256")), digest_cases[2].abc);
}

TEST(FileChecksum, LargeFilesStreamAcrossBlocks) {
  TempFolder temp;
  std::string content(checksum_block_size * 2 + 12345, '\0');
  for (std::size_t i = 0; i < content.size(); ++i)
    content[i] = static_cast<char>((i * 7919) >> 3);
  const std::u16string path = temp.windows_path(u"big");
  temp.write_file(u"big", content);

  XXH64_canonical_t canonical;
  XXH64_canonicalFromHash(&canonical, XXH64(content.data(), content.size(), 0));
  EXPECT_EQ(compute_file_xxhash64(path), bytes_to_hex(canonical.digest, sizeof canonical.digest));

  const std::uint32_t crc = crc32_update(0, content.data(), content.size());
  // The same CRC fed in uneven pieces.
  std::uint32_t pieces = crc32_update(0, content.data(), 3);
  pieces = crc32_update(pieces, content.data() + 3, content.size() - 3);
  EXPECT_EQ(pieces, crc);
  const unsigned char bytes[4] = {
      static_cast<unsigned char>(crc >> 24), static_cast<unsigned char>(crc >> 16),
      static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)};
  EXPECT_EQ(compute_file_crc32(path), bytes_to_hex(bytes, 4));

  temp.write_file(u"million", std::string(1000000, 'a'));
  EXPECT_EQ(narrow(compute_file_checksum(temp.windows_path(u"million"), ChecksumType::SHA256)),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  EXPECT_EQ(narrow(compute_file_checksum(temp.windows_path(u"million"), ChecksumType::MD5)),
            "7707d6ae4e027c70eea2a935c2296f21");
}

TEST(Crc32, StandardVectors) {
  struct Case {
    const char *label;
    std::string input;
    std::uint32_t crc;
  };
  std::string ascending(32, '\0');
  for (int i = 0; i < 32; ++i)
    ascending[i] = static_cast<char>(i);
  std::string bytes_1024;
  for (int i = 0; i < 1024; ++i)
    bytes_1024.push_back(static_cast<char>(i & 0xFF));
  const Case cases[] = {
      {"empty", "", 0},
      {"check", "123456789", 0xCBF43926},
      {"fox", "The quick brown fox jumps over the lazy dog", 0x414FA339},
      {"32 zeros", std::string(32, '\0'), 0x190A55AD},
      {"32 ones", std::string(32, '\xFF'), 0xFF6CAB0B},
      {"32 ascending", ascending, 0x91267E8A},
      // Long enough for the folding path.
      {"1000 zeros", std::string(1000, '\0'), 0x060B1780},
      {"0..255 four times", bytes_1024, 0xB70B4C26},
      {"a million a", std::string(1000000, 'a'), 0xDC25BFBC},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(crc32_update(0, c.input.data(), c.input.size()), c.crc) << c.label;
    EXPECT_EQ(crc32_update_with_tables(0, c.input.data(), c.input.size()), c.crc) << c.label;
  }
}

// The build for Windows on ARM64 takes the CRC32 instructions: every processor
// Windows runs on there has them (they are part of the architecture from
// ARMv8.1 on, and the ARMv8.0 processors it first ran on had them), and so
// has the emulated Neoverse N1 the tests run on. Whatever the system's
// feature query says, the tables serving there is a fault. The instructions
// then give the tables' digests (the processor's path against the portable
// one at every length and alignment is the next test's).
TEST(Crc32, Arm64TakesTheInstructions) {
#if defined(_M_ARM64) || (defined(__aarch64__) && defined(_WIN32))
  EXPECT_TRUE(crc32_uses_instructions());
  const std::string data(4099, 'x');
  EXPECT_EQ(crc32_update(0, data.data(), data.size()),
            crc32_update_with_tables(0, data.data(), data.size()));
  EXPECT_EQ(crc32_update(0, "123456789", 9), 0xCBF43926u);
#else
  GTEST_SKIP() << "not a build for Windows on ARM64";
#endif
}

// The processor's path (x64's folding with its 64- and 16-byte steps, ARM64's
// 8-byte steps after single bytes to an 8-byte boundary) against the tables at
// every length around those steps and at every alignment, also continued from
// a running value.
TEST(Crc32, FoldingMatchesTablesAtEveryLengthAndAlignment) {
  std::string data(1200, '\0');
  std::uint32_t state = 12345;
  for (auto &c : data) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  for (std::size_t offset = 0; offset < 16; ++offset)
    for (std::size_t size = 0; size + offset <= 400; ++size) {
      const char *at = data.data() + offset;
      ASSERT_EQ(crc32_update(0, at, size), crc32_update_with_tables(0, at, size))
          << offset << " " << size;
      ASSERT_EQ(crc32_update(0xDEADBEEF, at, size), crc32_update_with_tables(0xDEADBEEF, at, size))
          << offset << " " << size;
    }
  EXPECT_EQ(crc32_update(0, data.data(), data.size()),
            crc32_update_with_tables(0, data.data(), data.size()));
}

// The library's objects are reused from file to file and thread to thread: a
// digest must never carry input of an earlier file, also after one was
// abandoned half-way or failed.
TEST(FileChecksum, DigestsStayRightForManyFilesOnManyThreads) {
  TempFolder temp;
  temp.write_file(u"empty");
  temp.write_file(u"abc", "abc");
  temp.write_file(u"million", std::string(1000000, 'a'));
  const std::u16string paths[] = {temp.windows_path(u"empty"), temp.windows_path(u"abc"),
                                  temp.windows_path(u"million"), temp.windows_path(u"gone")};
  // A million "a": the standard vectors, in the order of digest_cases.
  const char *const million[] = {"7707d6ae4e027c70eea2a935c2296f21",
                                 "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
                                 "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0",
                                 "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebd"
                                 "e0ff244877ea60a4cb0432ce577c"
                                 "31beb009c5c2c49aa2e4eadb217ad8cc09b"};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int worker = 0; worker < 6; ++worker) {
    threads.emplace_back([&, worker] {
      for (int i = 0; i < 200; ++i) {
        const int kind = (i + worker) % 4; // MD5 to SHA-512
        const DigestCase &c = digest_cases[kind];
        const int file = (i * 7 + worker) % 4;
        // Every fifth big file is abandoned after its first block.
        const bool abandon = file == 2 && i % 5 == 0;
        int blocks = 0;
        const std::u16string digest =
            compute_file_checksum(paths[file], c.type, [&] { return abandon && ++blocks > 1; });
        const std::string expected = file == 0               ? c.empty
                                     : file == 1             ? c.abc
                                     : file == 2 && !abandon ? million[kind]
                                                             : "";
        if (narrow(digest) != expected) ++wrong;
      }
    });
  }
  for (auto &thread : threads)
    thread.join();
  EXPECT_EQ(wrong, 0);
  // And one after another on this thread, after all of that.
  for (const auto &c : {digest_cases[0], digest_cases[1], digest_cases[2], digest_cases[3]}) {
    EXPECT_EQ(narrow(compute_file_checksum(paths[1], c.type)), c.abc);
    EXPECT_EQ(narrow(compute_file_checksum(paths[0], c.type)), c.empty);
  }
}

TEST(FileChecksum, AbortIsAskedOncePerBlockWithData) {
  TempFolder temp;
  struct Case {
    std::size_t size;
    int asked;
  };
  const Case cases[] = {
      {0, 0},
      {1, 1},
      {checksum_block_size, 1},
      {checksum_block_size + 1, 2},
      {checksum_block_size * 2 + 1, 3},
  };
  for (const auto &c : cases) {
    temp.write_file(u"f", std::string(c.size, 'x'));
    for (ChecksumType type : {ChecksumType::SHA1, ChecksumType::CRC32, ChecksumType::XXHash64}) {
      int asked = 0;
      const std::u16string digest =
          compute_file_checksum(temp.windows_path(u"f"), type, [&] { return ++asked, false; });
      EXPECT_EQ(asked, c.asked) << c.size;
      EXPECT_FALSE(digest.empty()) << c.size;
    }
  }
}

TEST(FileChecksum, AbortGivesEmptyTextForEveryType) {
  TempFolder temp;
  temp.write_file(u"abc", "abc");
  temp.write_file(u"empty");
  for (const auto &c : digest_cases) {
    EXPECT_EQ(compute_file_checksum(temp.windows_path(u"abc"), c.type, [] { return true; }), u"")
        << static_cast<int>(c.type);
    // An empty file delivers no block, so nothing asks and the digest stands.
    EXPECT_EQ(
        narrow(compute_file_checksum(temp.windows_path(u"empty"), c.type, [] { return true; })),
        c.empty);
  }
}

TEST(FileChecksum, UnreadableInputGivesEmptyText) {
  TempFolder temp;
  temp.make_folder(u"dir");
  temp.write_file(u"abc", "abc");
  for (const auto &c : digest_cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    EXPECT_EQ(compute_file_checksum(temp.windows_path(u"missing"), c.type), u"");
    EXPECT_EQ(compute_file_checksum(temp.windows_path(u"dir"), c.type), u"");
  }
  bool asked = false;
  EXPECT_EQ(compute_file_checksum(temp.windows_path(u"abc"), static_cast<ChecksumType>(6),
                                  [&] { return asked = true; }),
            u"");
  EXPECT_FALSE(asked);
  EXPECT_EQ(compute_file_hash(temp.windows_path(u"abc"), u"NOSUCH"), u"");
}

TEST(FileChecksum, ReadErrorIsNotADigest) {
  // Reading a process's own memory file from offset 0 opens fine and then
  // fails: the digest must not be that of the bytes read so far (none).
  const fs::path memory = "/proc/self/mem";
  if (!fs::exists(memory)) GTEST_SKIP() << "no file here that opens and then fails to read";
  const std::u16string path = test_support::windows_path(fs::absolute(memory).make_preferred());
  platform::FileReader reader;
  if (!reader.open(u"\\\\?\\" + path)) GTEST_SKIP() << "the memory file does not open here";
  char byte;
  if (!reader.read(&byte, 1).failed) GTEST_SKIP() << "the memory file reads fine here";
  for (const auto &c : digest_cases)
    EXPECT_EQ(compute_file_checksum(path, c.type), u"") << static_cast<int>(c.type);
}

// Anything that is not a regular file is refused before a byte is read, with
// the reason; a pipe without a writer or an endless device must not block.
TEST(FileChecksum, SpecialFilesAreRefusedWithAReason) {
  TempFolder temp;
  temp.make_folder(u"dir");
  struct Case {
    const char *label;
    std::u16string path;
    const char *reason;
  };
  std::vector<Case> cases = {
      {"missing", temp.windows_path(u"missing"), nullptr},
      {"folder", temp.windows_path(u"dir"), nullptr},
  };
#if !defined(_WIN32)
  ASSERT_EQ(mkfifo((temp.path() / "fifo").c_str(), 0600), 0);
  cases.push_back({"fifo", temp.windows_path(u"fifo"), platform::not_a_regular_file});
  for (const char *device : {"/dev/zero", "/dev/urandom", "/dev/null"})
    if (fs::exists(device))
      cases.push_back({device, test_support::windows_path(device), platform::not_a_regular_file});
#endif
  for (const auto &c : cases) {
    for (const auto &type : digest_cases) {
      std::string failure;
      EXPECT_EQ(compute_file_checksum(c.path, type.type, {}, &failure), u"") << c.label;
      EXPECT_FALSE(failure.empty()) << c.label;
      if (c.reason) {
        EXPECT_EQ(failure, c.reason) << c.label;
      }
    }
  }
  std::string failure = "stale";
  temp.write_file(u"abc", "abc");
  EXPECT_EQ(
      narrow(compute_file_checksum(temp.windows_path(u"abc"), ChecksumType::CRC32, {}, &failure)),
      "352441c2");
  EXPECT_EQ(failure, "");
}

TEST(FileChecksum, AFileWithoutReadPermissionNamesTheReason) {
#if defined(_WIN32)
  GTEST_SKIP() << "Wine grants every permission a Linux user has";
#else
  if (geteuid() == 0) GTEST_SKIP() << "root reads files without read permission";
  TempFolder temp;
  const fs::path file = temp.write_file(u"secret", "abc");
  fs::permissions(file, fs::perms::none);
  std::string failure;
  EXPECT_EQ(compute_file_checksum(temp.windows_path(u"secret"), ChecksumType::MD5, {}, &failure),
            u"");
  EXPECT_EQ(failure, std::strerror(EACCES));
  fs::permissions(file, fs::perms::owner_all);
#endif
}

TEST(FileChecksum, BytesToHex) {
  const unsigned char bytes[] = {0x00, 0x0f, 0xa5, 0xff};
  EXPECT_EQ(bytes_to_hex(bytes, 4), u"000fa5ff");
  EXPECT_EQ(bytes_to_hex(bytes, 0), u"");
}

} // namespace
