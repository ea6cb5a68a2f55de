#pragma once
// SHA-1 and SHA-256 of a byte stream, fed piece by piece, through the
// system's own implementation (OpenSSL's libcrypto on POSIX, CNG on Windows).
#include <cstddef>
#include <memory>
#include <string>

namespace vestrant::platform {

enum class HashKind { kSha1, kSha256 };

class Hasher {
 public:
  explicit Hasher(HashKind kind);
  ~Hasher();
  Hasher(const Hasher&) = delete;
  Hasher& operator=(const Hasher&) = delete;

  // False once the system refused to set up or to take the bytes; the
  // digest is then empty.
  bool Ok() const;
  void Update(const void* data, std::size_t size);
  // The digest in lower-case hex; the hasher is finished afterwards.
  std::string HexDigest();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The digest of a whole byte string, in lower-case hex.
std::string HexDigestOf(HashKind kind, const void* data, std::size_t size);

}  // namespace vestrant::platform
