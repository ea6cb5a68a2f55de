#include <gtest/gtest.h>

#include <string>

#include "platform/hash.h"

namespace vestrant::platform {
namespace {

TEST(Hasher, KnownDigestsWholeAndInPieces) {
  const std::string abc = "abc";
  EXPECT_EQ(HexDigestOf(HashKind::kSha1, abc.data(), abc.size()), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(HexDigestOf(HashKind::kSha256, abc.data(), abc.size()),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(HexDigestOf(HashKind::kSha1, nullptr, 0), "da39a3ee5e6b4b0d3255bfef95601890afd80709");

  // A million "a" fed in uneven pieces gives the published digests.
  const std::string million(1000000, 'a');
  for (HashKind kind : {HashKind::kSha1, HashKind::kSha256}) {
    Hasher h(kind);
    ASSERT_TRUE(h.Ok());
    std::size_t at = 0, piece = 1;
    while (at < million.size()) {
      const std::size_t n = std::min(piece, million.size() - at);
      h.Update(million.data() + at, n);
      at += n;
      piece = piece * 3 + 1;
    }
    EXPECT_EQ(h.HexDigest(), kind == HashKind::kSha1
                                 ? "34aa973cd4c4daa4f61eeb2bdbad27316534016f"
                                 : "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  }
}

}  // namespace
}  // namespace vestrant::platform
