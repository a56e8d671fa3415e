// Digests through CNG; every status is checked, so a failing call never
// yields a digest.
#include "core/platform/hashing.h"

#include "core/platform/win32_text.h"

#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform {

namespace {

bool succeeded(NTSTATUS status) {
  return status >= 0;
}

// Each algorithm provider is opened once per process, not once per file, and
// finished hash objects are kept for the next file: a run hashing many small
// files would otherwise spend more on setting up than on hashing. An
// algorithm handle may make hash objects on several threads at once; a hash
// object is used by one engine at a time, whatever thread it is on. (No
// per-thread store: a thread of the host may outlive the extension's DLL.)
class Algorithms {
public:
  struct Algorithm {
    BCRYPT_ALG_HANDLE provider = nullptr;
    DWORD length = 0;
    // Whether finishing a hash makes it ready for the next input (Windows 8
    // and later); without that each hash object serves one digest.
    bool reusable = true;
    std::vector<BCRYPT_HASH_HANDLE> spare;
  };

  ~Algorithms() {
    for (auto &[name, algorithm] : opened_) {
      for (BCRYPT_HASH_HANDLE hash : algorithm.spare)
        BCryptDestroyHash(hash);
      BCryptCloseAlgorithmProvider(algorithm.provider, 0);
    }
  }

  // The algorithm and a hash object for one digest; null when CNG has no
  // such algorithm or fails (tried again on the next call).
  Algorithm *take(const std::u16string &name, BCRYPT_HASH_HANDLE &hash) {
    std::unique_lock<std::mutex> guard(lock_);
    auto found = opened_.find(name);
    if (found == opened_.end()) {
      Algorithm algorithm;
      if (!succeeded(BCryptOpenAlgorithmProvider(&algorithm.provider, as_wide(name), nullptr, 0)))
        return nullptr;
      ULONG written = 0;
      if (!succeeded(BCryptGetProperty(algorithm.provider, BCRYPT_HASH_LENGTH,
                                       reinterpret_cast<PUCHAR>(&algorithm.length),
                                       sizeof algorithm.length, &written, 0)) ||
          algorithm.length == 0) {
        BCryptCloseAlgorithmProvider(algorithm.provider, 0);
        return nullptr;
      }
      found = opened_.emplace(name, std::move(algorithm)).first;
    }
    Algorithm &algorithm = found->second;
    if (!algorithm.spare.empty()) {
      hash = algorithm.spare.back();
      algorithm.spare.pop_back();
      return &algorithm;
    }
    const bool reusable = algorithm.reusable;
    guard.unlock();
    hash = nullptr;
    if (reusable && succeeded(BCryptCreateHash(algorithm.provider, &hash, nullptr, 0, nullptr, 0,
                                               BCRYPT_HASH_REUSABLE_FLAG)))
      return &algorithm;
    if (!succeeded(BCryptCreateHash(algorithm.provider, &hash, nullptr, 0, nullptr, 0, 0)))
      return nullptr;
    if (reusable) {
      guard.lock();
      algorithm.reusable = false;
    }
    return &algorithm;
  }

  // A hash object back from its engine: kept when it is ready for new input.
  void give_back(Algorithm &algorithm, BCRYPT_HASH_HANDLE hash, bool ready) {
    {
      const std::lock_guard<std::mutex> guard(lock_);
      if (ready && algorithm.reusable && algorithm.spare.size() < max_spare) {
        algorithm.spare.push_back(hash);
        return;
      }
    }
    BCryptDestroyHash(hash);
  }

private:
  static constexpr std::size_t max_spare = 64;
  std::mutex lock_;
  std::map<std::u16string, Algorithm> opened_; // never erased: engines hold their entries
};

Algorithms &algorithms() {
  static Algorithms instance;
  return instance;
}

class CngDigest final : public DigestEngine {
public:
  CngDigest(Algorithms::Algorithm &algorithm, BCRYPT_HASH_HANDLE hash)
      : algorithm_(algorithm), hash_(hash) {}
  ~CngDigest() override { algorithms().give_back(algorithm_, hash_, ready_); }

  bool update(const void *data, std::size_t size) override {
    const auto *bytes = static_cast<const unsigned char *>(data);
    // Until it is finished the hash holds this input.
    if (size > 0) ready_ = false;
    while (ok_ && size > 0) {
      const ULONG part = size > 0x40000000u ? 0x40000000u : static_cast<ULONG>(size);
      ok_ = succeeded(BCryptHashData(hash_, const_cast<PUCHAR>(bytes), part, 0));
      bytes += part;
      size -= part;
    }
    return ok_;
  }

  std::optional<std::vector<unsigned char>> finish() override {
    std::vector<unsigned char> digest(algorithm_.length);
    if (!ok_) return std::nullopt;
    ok_ = false; // a hash is finished once
    ready_ = false;
    if (!succeeded(BCryptFinishHash(hash_, digest.data(), algorithm_.length, 0)))
      return std::nullopt;
    // A reusable hash starts over once finished.
    ready_ = true;
    return digest;
  }

private:
  Algorithms::Algorithm &algorithm_;
  BCRYPT_HASH_HANDLE hash_;
  bool ok_ = true;
  bool ready_ = true; // holds no input: fit for another digest
};

} // namespace

std::unique_ptr<DigestEngine> DigestEngine::create(const std::u16string &algorithm) {
  BCRYPT_HASH_HANDLE hash = nullptr;
  Algorithms::Algorithm *opened = algorithms().take(algorithm, hash);
  if (!opened) return nullptr;
  return std::make_unique<CngDigest>(*opened, hash);
}

} // namespace platform
