/*
 * Hashes a whole buffer with one temporary hasher; the result is empty if hashing failed.
 */
#include "platform/hash.h"

namespace vestrant::platform {

std::string HexDigestOf(HashKind kind, const void* data, std::size_t size) {
  Hasher hasher(kind);
  hasher.Update(data, size);
  return hasher.HexDigest();
}

}  // namespace vestrant::platform
