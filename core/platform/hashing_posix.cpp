// Digests through OpenSSL's EVP interface.
#include "core/platform/hashing.h"

#include <openssl/evp.h>

#include <memory>
#include <utility>
#include <vector>

namespace platform {

namespace {

// The digests fetched from the provider once per process, not at every
// initialisation, and each thread's contexts kept for its next file: a run
// hashing many small files would otherwise spend more on setting up than on
// hashing.
struct FetchedDigests {
  EVP_MD *md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
  EVP_MD *sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
  EVP_MD *sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  EVP_MD *sha512 = EVP_MD_fetch(nullptr, "SHA512", nullptr);
  // Kept until the process ends: threads may still use them while it does.
};

const EVP_MD *digest_of(const std::u16string &algorithm) {
  static const FetchedDigests fetched;
  if (algorithm == u"MD5") return fetched.md5;
  if (algorithm == u"SHA1") return fetched.sha1;
  if (algorithm == u"SHA256") return fetched.sha256;
  if (algorithm == u"SHA512") return fetched.sha512;
  return nullptr;
}

struct ContextFree {
  void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

// The calling thread's spare contexts.
std::vector<Context> &spare_contexts() {
  thread_local std::vector<Context> spare;
  return spare;
}

class EvpDigest final : public DigestEngine {
public:
  explicit EvpDigest(Context context) : context_(std::move(context)) {}
  // Back to the spare contexts of the thread that ends with it.
  ~EvpDigest() override {
    auto &spare = spare_contexts();
    if (spare.size() < 8) spare.push_back(std::move(context_));
  }

  bool update(const void *data, std::size_t size) override {
    ok_ = ok_ && EVP_DigestUpdate(context_.get(), data, size) == 1;
    return ok_;
  }

  std::optional<std::vector<unsigned char>> finish() override {
    std::vector<unsigned char> digest(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (!ok_ || EVP_DigestFinal_ex(context_.get(), digest.data(), &length) != 1)
      return std::nullopt;
    digest.resize(length);
    return digest;
  }

private:
  Context context_;
  bool ok_ = true;
};

} // namespace

std::unique_ptr<DigestEngine> DigestEngine::create(const std::u16string &algorithm) {
  const EVP_MD *digest = digest_of(algorithm);
  if (!digest) return nullptr;
  Context context;
  auto &spare = spare_contexts();
  if (!spare.empty()) {
    context = std::move(spare.back());
    spare.pop_back();
  } else {
    context.reset(EVP_MD_CTX_new());
    if (!context) return nullptr;
  }
  // Initialising a used context resets it first.
  if (EVP_DigestInit_ex(context.get(), digest, nullptr) != 1) return nullptr;
  return std::make_unique<EvpDigest>(std::move(context));
}

} // namespace platform
