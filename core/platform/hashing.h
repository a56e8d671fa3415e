// Message digests (MD5, SHA-1, SHA-256, SHA-512) from the system's crypto
// library: CNG on Windows, OpenSSL's EVP interface in the stand-in.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class DigestEngine {
public:
  virtual ~DigestEngine() = default;
  // False when the library refused the bytes; the digest is then unusable.
  virtual bool update(const void *data, std::size_t size) = 0;
  // The digest; nothing when the library failed.
  virtual std::optional<std::vector<unsigned char>> finish() = 0;

  // An engine for a CNG algorithm identifier ("MD5", "SHA1", "SHA256",
  // "SHA512"); null when the library has no such algorithm or fails.
  static std::unique_ptr<DigestEngine> create(const std::u16string &algorithm);
};

} // namespace platform
