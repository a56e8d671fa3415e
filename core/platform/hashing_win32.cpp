// Digests through CNG; every status is checked, so a failing call never
// yields a digest.
#include "core/platform/hashing.h"

#include "core/platform/win32_text.h"

#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

namespace platform {

namespace {

bool succeeded(NTSTATUS status) {
  return status >= 0;
}

class CngDigest final : public DigestEngine {
public:
  CngDigest(BCRYPT_ALG_HANDLE algorithm, BCRYPT_HASH_HANDLE hash, DWORD length)
      : algorithm_(algorithm), hash_(hash), length_(length) {}
  ~CngDigest() override {
    BCryptDestroyHash(hash_);
    BCryptCloseAlgorithmProvider(algorithm_, 0);
  }

  bool update(const void *data, std::size_t size) override {
    const auto *bytes = static_cast<const unsigned char *>(data);
    while (ok_ && size > 0) {
      const ULONG part = size > 0x40000000u ? 0x40000000u : static_cast<ULONG>(size);
      ok_ = succeeded(BCryptHashData(hash_, const_cast<PUCHAR>(bytes), part, 0));
      bytes += part;
      size -= part;
    }
    return ok_;
  }

  std::optional<std::vector<unsigned char>> finish() override {
    std::vector<unsigned char> digest(length_);
    if (!ok_ || !succeeded(BCryptFinishHash(hash_, digest.data(), length_, 0))) return std::nullopt;
    return digest;
  }

private:
  BCRYPT_ALG_HANDLE algorithm_;
  BCRYPT_HASH_HANDLE hash_;
  DWORD length_;
  bool ok_ = true;
};

} // namespace

std::unique_ptr<DigestEngine> DigestEngine::create(const std::u16string &algorithm) {
  BCRYPT_ALG_HANDLE provider = nullptr;
  if (!succeeded(BCryptOpenAlgorithmProvider(&provider, as_wide(algorithm), nullptr, 0)))
    return nullptr;
  DWORD length = 0;
  ULONG written = 0;
  BCRYPT_HASH_HANDLE hash = nullptr;
  if (!succeeded(BCryptGetProperty(provider, BCRYPT_HASH_LENGTH, reinterpret_cast<PUCHAR>(&length),
                                   sizeof length, &written, 0)) ||
      length == 0 || !succeeded(BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, 0))) {
    BCryptCloseAlgorithmProvider(provider, 0);
    return nullptr;
  }
  return std::make_unique<CngDigest>(provider, hash, length);
}

} // namespace platform
