// Digests through OpenSSL's EVP interface.
#include "core/platform/hashing.h"

#include <openssl/evp.h>

namespace platform {

namespace {

class EvpDigest final : public DigestEngine {
public:
  explicit EvpDigest(EVP_MD_CTX *context) : context_(context) {}
  ~EvpDigest() override { EVP_MD_CTX_free(context_); }

  bool update(const void *data, std::size_t size) override {
    ok_ = ok_ && EVP_DigestUpdate(context_, data, size) == 1;
    return ok_;
  }

  std::optional<std::vector<unsigned char>> finish() override {
    std::vector<unsigned char> digest(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (!ok_ || EVP_DigestFinal_ex(context_, digest.data(), &length) != 1) return std::nullopt;
    digest.resize(length);
    return digest;
  }

private:
  EVP_MD_CTX *context_;
  bool ok_ = true;
};

const EVP_MD *digest_of(const std::u16string &algorithm) {
  if (algorithm == u"MD5") return EVP_md5();
  if (algorithm == u"SHA1") return EVP_sha1();
  if (algorithm == u"SHA256") return EVP_sha256();
  if (algorithm == u"SHA512") return EVP_sha512();
  return nullptr;
}

} // namespace

std::unique_ptr<DigestEngine> DigestEngine::create(const std::u16string &algorithm) {
  const EVP_MD *digest = digest_of(algorithm);
  if (!digest) return nullptr;
  EVP_MD_CTX *context = EVP_MD_CTX_new();
  if (!context) return nullptr;
  if (EVP_DigestInit_ex(context, digest, nullptr) != 1) {
    EVP_MD_CTX_free(context);
    return nullptr;
  }
  return std::make_unique<EvpDigest>(context);
}

} // namespace platform
