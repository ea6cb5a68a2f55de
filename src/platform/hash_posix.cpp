#include <openssl/evp.h>

#include "platform/hash.h"

namespace vestrant::platform {

struct Hasher::State {
  EVP_MD_CTX* ctx = nullptr;
  bool ok = false;
};

Hasher::Hasher(HashKind kind) : state_(std::make_unique<State>()) {
  state_->ctx = EVP_MD_CTX_new();
  const EVP_MD* md = kind == HashKind::kSha1 ? EVP_sha1() : EVP_sha256();
  state_->ok = state_->ctx != nullptr && EVP_DigestInit_ex(state_->ctx, md, nullptr) == 1;
}

Hasher::~Hasher() {
  if (state_->ctx) EVP_MD_CTX_free(state_->ctx);
}

bool Hasher::Ok() const { return state_->ok; }

void Hasher::Update(const void* data, std::size_t size) {
  if (state_->ok && size > 0) state_->ok = EVP_DigestUpdate(state_->ctx, data, size) == 1;
}

std::string Hasher::HexDigest() {
  if (!state_->ok) return {};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  state_->ok = EVP_DigestFinal_ex(state_->ctx, digest, &length) == 1;
  if (!state_->ok) return {};
  state_->ok = false;  // finished
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0xF];
  }
  return hex;
}

}  // namespace vestrant::platform
