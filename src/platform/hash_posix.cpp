// OpenSSL's libcrypto, opened with the first hash rather than at start: a
// download's check is the only user, and loading it costs every start its
// relocations.
#include <openssl/evp.h>

#include <mutex>

#include "platform/hash.h"
#include "platform/system_library_posix.h"

namespace vestrant::platform {

namespace {

// Entry points found at run time. Their types are taken from the OpenSSL header through decltype,
// so calls are type-checked without linking to the library.
struct Crypto {
  decltype(&::EVP_MD_CTX_new) ctx_new = nullptr;
  decltype(&::EVP_MD_CTX_free) ctx_free = nullptr;
  decltype(&::EVP_sha1) sha1 = nullptr;
  decltype(&::EVP_sha256) sha256 = nullptr;
  decltype(&::EVP_DigestInit_ex) init = nullptr;
  decltype(&::EVP_DigestUpdate) update = nullptr;
  decltype(&::EVP_DigestFinal_ex) final = nullptr;
  bool ok = false;
};

// Loads the library on the first call; threads arriving meanwhile wait in call_once. A failed load
// is not tried again: later calls get the same table with ok false.
const Crypto& Library() {
  static Crypto crypto;
  static std::once_flag once;
  std::call_once(once, [] {
    void* lib = OpenSystemLibrary({"libcrypto.so.3"});
    if (!lib) return;
    Crypto c;
    c.ok = BindFunction(lib, "EVP_MD_CTX_new", c.ctx_new) && BindFunction(lib, "EVP_MD_CTX_free", c.ctx_free) &&
           BindFunction(lib, "EVP_sha1", c.sha1) && BindFunction(lib, "EVP_sha256", c.sha256) &&
           BindFunction(lib, "EVP_DigestInit_ex", c.init) && BindFunction(lib, "EVP_DigestUpdate", c.update) &&
           BindFunction(lib, "EVP_DigestFinal_ex", c.final);
    // Copied only when every function was found, so a partly filled table is never handed out.
    if (c.ok) crypto = c;
  });
  return crypto;
}

}  // namespace

struct Hasher::State {
  EVP_MD_CTX* ctx = nullptr;
  bool ok = false;
};

Hasher::Hasher(HashKind kind) : state_(std::make_unique<State>()) {
  const Crypto& c = Library();
  // Leaves ctx null and ok false, which keeps the other methods from calling through null
  // pointers.
  if (!c.ok) return;
  state_->ctx = c.ctx_new();
  const EVP_MD* md = kind == HashKind::kSha1 ? c.sha1() : c.sha256();
  state_->ok = state_->ctx != nullptr && c.init(state_->ctx, md, nullptr) == 1;
}

Hasher::~Hasher() {
  if (state_->ctx) Library().ctx_free(state_->ctx);
}

bool Hasher::Ok() const { return state_->ok; }

void Hasher::Update(const void* data, std::size_t size) {
  // The first failure sticks, because later pieces are skipped once ok is false.
  if (state_->ok && size > 0) state_->ok = Library().update(state_->ctx, data, size) == 1;
}

std::string Hasher::HexDigest() {
  if (!state_->ok) return {};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  state_->ok = Library().final(state_->ctx, digest, &length) == 1;
  if (!state_->ok) return {};
  // A context can be finalised only once. From here Ok() is false even though the digest
  // succeeded, so callers must judge by the returned string or ask Ok() beforehand.
  state_->ok = false;  // finished
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: the byte 0xA7 becomes "a7".
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0xF];
  }
  return hex;
}

}  // namespace vestrant::platform
