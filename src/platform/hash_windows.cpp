/*
 * Implements the hasher on Windows CNG. The constructor opens a provider, asks it for the digest
 * length and creates the hash object; Update feeds that object and HexDigest finishes it. The ok
 * flag is true only between a complete setup and the first failure or the digest, and it guards
 * each use of the hash handle outside the destructor.
 */
#include <windows.h>
#include <bcrypt.h>

#include <vector>

#include "platform/hash.h"

namespace vestrant::platform {

struct Hasher::State {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  DWORD length = 0;
  bool ok = false;
};

Hasher::Hasher(HashKind kind) : state_(std::make_unique<State>()) {
  const wchar_t* name = kind == HashKind::kSha1 ? BCRYPT_SHA1_ALGORITHM : BCRYPT_SHA256_ALGORITHM;
  if (BCryptOpenAlgorithmProvider(&state_->algorithm, name, nullptr, 0) != 0) {
    // Keeps the destructor from closing a provider that was never opened.
    state_->algorithm = nullptr;
    return;
  }
  DWORD got = 0;
  // The length sizes the buffer in HexDigest: 20 bytes for SHA-1, 32 for SHA-256.
  if (BCryptGetProperty(state_->algorithm, BCRYPT_HASH_LENGTH, reinterpret_cast<PUCHAR>(&state_->length),
                        sizeof state_->length, &got, 0) != 0) {
    return;
  }
  // The object's memory is the provider's own (Windows 7 and later).
  state_->ok = BCryptCreateHash(state_->algorithm, &state_->hash, nullptr, 0, nullptr, 0, 0) == 0;
}

Hasher::~Hasher() {
  // The hash object belongs to the provider, so it goes first.
  if (state_->hash) BCryptDestroyHash(state_->hash);
  if (state_->algorithm) BCryptCloseAlgorithmProvider(state_->algorithm, 0);
}

bool Hasher::Ok() const { return state_->ok; }

void Hasher::Update(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (state_->ok && size > 0) {
    // BCryptHashData takes a 32-bit length, so longer input is fed in pieces of at most 1 GiB,
    // which does not change the digest.
    const ULONG piece = size > 0x40000000u ? 0x40000000u : static_cast<ULONG>(size);
    state_->ok = BCryptHashData(state_->hash, const_cast<PUCHAR>(bytes), piece, 0) == 0;
    bytes += piece;
    size -= piece;
  }
}

std::string Hasher::HexDigest() {
  if (!state_->ok) return {};
  std::vector<unsigned char> digest(state_->length);
  state_->ok = BCryptFinishHash(state_->hash, digest.data(), state_->length, 0) == 0;
  if (!state_->ok) return {};
  // A second call now returns an empty string, and further updates are ignored.
  state_->ok = false;  // finished
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : digest) {
    hex += kHex[b >> 4];
    hex += kHex[b & 0xF];
  }
  return hex;
}

}  // namespace vestrant::platform
