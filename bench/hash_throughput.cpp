// Times compute_file_checksum over one file: hash-throughput TYPE FILE
// (TYPE md5, sha1, sha256, sha512, crc32 or xxhash64; FILE a POSIX path).
// Prints the digest and the seconds taken.
#include "core/file_checksum.h"
#include "core/platform/file_system.h"
#include "core/platform/posix_path.h"
#include "core/text_conversion.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

// The exit status tells the failures apart: 2 for bad arguments or an unknown type, 1 for a file
// that gave no digest.
int main(int argc, char **argv) {
  static const struct {
    const char *name;
    ChecksumType type;
  } types[] = {{"md5", ChecksumType::MD5},       {"sha1", ChecksumType::SHA1},
               {"sha256", ChecksumType::SHA256}, {"sha512", ChecksumType::SHA512},
               {"crc32", ChecksumType::CRC32},   {"xxhash64", ChecksumType::XXHash64}};
  // The count is tested first, so argv[2] is read only when it exists.
  if (argc != 3 || argv[2][0] != '/') {
    std::fprintf(stderr, "usage: hash-throughput TYPE /ABSOLUTE/FILE\n");
    return 2;
  }
  for (const auto &entry : types) {
    if (std::strcmp(entry.name, argv[1]) != 0) continue;
    const std::u16string path = platform::windows_path_from_posix(argv[2]);
    const auto start = std::chrono::steady_clock::now();
    // The path is converted before the clock starts, so only the checksum call is timed. A file
    // the system already holds in its cache may hash faster than on a first run.
    const std::u16string digest = compute_file_checksum(path, entry.type, [] { return false; });
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
    // An empty digest is the sign of failure, so no time is printed for it.
    if (digest.empty()) {
      std::fprintf(stderr, "hash-throughput: cannot hash %s\n", argv[2]);
      return 1;
    }
    std::printf("%s %.4f\n", wstring_to_utf8(digest).c_str(), taken.count());
    return 0;
  }
  std::fprintf(stderr, "hash-throughput: unknown type %s\n", argv[1]);
  return 2;
}
