/*
 * Builds jar contents in memory, the digests of them and the JSON that announces both, so download
 * code can run without the real publishers. PublishedFixture links them as a client follows them:
 * from the manifest to a version document to a jar, and from the Paper project to a list of builds
 * to a jar. Digests and sizes of the served files are computed from the very strings served, so
 * they stay in step when the contents change. Some listed entries have no answer registered and
 * serve only for listing and choosing.
 */
#pragma once
// Small documents in the shapes the publishers use, pointing at a loopback
// server, and a server set up with them.
#include <string>

#include "platform/hash.h"
#include "support/loopback_http_server.h"

namespace vestrant::testing {

// Used for jars and also for version documents, since the manifest carries a digest of each
// document's text.
inline std::string Sha1Hex(const std::string& bytes) {
  return platform::HexDigestOf(platform::HashKind::kSha1, bytes.data(), bytes.size());
}
inline std::string Sha256Hex(const std::string& bytes) {
  return platform::HexDigestOf(platform::HashKind::kSha256, bytes.data(), bytes.size());
}

// A jar's worth of bytes, different for each seed.
inline std::string JarBytes(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  // The cast keeps the low eight bits. With seed 'a' (97), byte 0 is 97, byte 1 is 128 and byte
  // 256 is 98: the shifted term moves each block of 256 by one, so neighbouring blocks differ. The
  // pattern repeats after 65536 bytes.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 31 + (i >> 8));
  return bytes;
}

// Arguments are pasted in without escaping, so they must not contain quotes or backslashes. The
// client entry has a dummy digest and a host under the reserved .invalid domain, so code that
// takes it in place of the server entry cannot fetch anything.
inline std::string VersionJson(const std::string& server_url, const std::string& sha1, std::size_t size, int java) {
  return R"({"id":"x","javaVersion":{"component":"java-runtime-delta","majorVersion":)" + std::to_string(java) +
         R"(},"downloads":{"client":{"sha1":"0000000000000000000000000000000000000000","size":1,"url":"https://example.invalid/c.jar"},)"
         R"("server":{"sha1":")" +
         sha1 + R"(","size":)" + std::to_string(size) + R"(,"url":")" + server_url + R"("}},"type":"release"})";
}

// Here sha1 belongs to the version document behind url, not to a jar.
inline std::string ManifestEntryJson(const std::string& id, const std::string& type, const std::string& url,
                                     const std::string& sha1) {
  return R"({"id":")" + id + R"(","type":")" + type + R"(","url":")" + url +
         R"(","time":"2024-12-03T10:24:48+00:00","releaseTime":"2024-12-03T10:12:57+00:00","sha1":")" + sha1 +
         R"(","complianceLevel":1})";
}

// The download sits under the key "server:default", and its only checksum is SHA-256, unlike the
// SHA-1 of the vanilla documents.
inline std::string PaperBuildJson(long long id, const std::string& channel, const std::string& name,
                                  const std::string& sha256, std::size_t size, const std::string& url) {
  return R"({"id":)" + std::to_string(id) + R"(,"time":"2025-01-10T10:00:00Z","channel":")" + channel +
         R"(","commits":[{"sha":"abc","time":"2025-01-10T09:00:00Z","message":"fix"}],)"
         R"("downloads":{"server:default":{"name":")" +
         name + R"(","checksums":{"sha256":")" + sha256 + R"("},"size":)" + std::to_string(size) + R"(,"url":")" + url +
         R"("}}})";
}

// The publishers' files for two vanilla releases (1.21.4 needing Java 21,
// 1.16.5 needing Java 8), a snapshot, an old beta, and Paper's 1.21.4 and
// 1.16.5 with their builds.
struct PublishedFixture {
  LoopbackHttpServer server;
  // 307207 bytes, so the last piece is a partial one for a reader working in blocks of 1024.
  std::string jar_1214 = JarBytes(300 * 1024 + 7, 'a');
  std::string jar_1165 = JarBytes(1000, 'b');
  std::string paper_jar = JarBytes(200 * 1024, 'p');
  std::string paper_beta_jar = JarBytes(500, 'q');

  PublishedFixture() {
    server.Set("/data/server-1.21.4.jar", Answer(jar_1214));
    server.Set("/data/server-1.16.5.jar", Answer(jar_1165));
    // Kept in a variable because the same text is both served and hashed for the manifest;
    // building it twice could let the two drift apart.
    const std::string v1214 =
        VersionJson(server.Url("/data/server-1.21.4.jar"), Sha1Hex(jar_1214), jar_1214.size(), 21);
    const std::string v1165 = VersionJson(server.Url("/data/server-1.16.5.jar"), Sha1Hex(jar_1165), jar_1165.size(), 8);
    // A snapshot without a server download (as some old ones are).
    const std::string vsnap = R"({"id":"24w14a","javaVersion":{"majorVersion":21},"downloads":{}})";
    server.Set("/meta/1.21.4.json", Answer(v1214));
    server.Set("/meta/1.16.5.json", Answer(v1165));
    server.Set("/meta/24w14a.json", Answer(vsnap));
    // The first entry is a snapshot, so the newest release is not simply the first one listed. For
    // 1.21.4-pre1, b1.7.3 and a1.0.4 no document is registered, and their digests are of
    // placeholder text.
    server.Set("/manifest.json",
               Answer(R"({"latest":{"release":"1.21.4","snapshot":"24w14a"},"versions":[)" +
                      ManifestEntryJson("24w14a", "snapshot", server.Url("/meta/24w14a.json"), Sha1Hex(vsnap)) + "," +
                      ManifestEntryJson("1.21.4", "release", server.Url("/meta/1.21.4.json"), Sha1Hex(v1214)) + "," +
                      ManifestEntryJson("1.21.4-pre1", "snapshot", server.Url("/meta/x.json"), Sha1Hex("x")) + "," +
                      ManifestEntryJson("1.16.5", "release", server.Url("/meta/1.16.5.json"), Sha1Hex(v1165)) + "," +
                      ManifestEntryJson("b1.7.3", "old_beta", server.Url("/meta/b.json"), Sha1Hex("b")) + "," +
                      ManifestEntryJson("a1.0.4", "old_alpha", server.Url("/meta/a.json"), Sha1Hex("a")) + "]}"));
    // No type is given here, so pre-releases such as 1.21.4-rc1 can be told from releases only by
    // name. Of these versions, only 1.21.4 and 1.16.5 have a list of builds below.
    server.Set("/paper/v3/projects/paper",
               Answer(R"({"project":{"id":"paper","name":"Paper"},"versions":{)"
                      R"("1.21":["1.21.4","1.21.4-rc1","1.21.4-pre2","1.21.3"],"1.16":["1.16.5"],"1.9":["1.9.4"],)"
                      R"("24w":["24w14a"]}})"));
    server.Set("/paper/dl/paper-1.21.4-232.jar", Answer(paper_jar));
    server.Set("/paper/dl/paper-1.21.4-233.jar", Answer(paper_beta_jar));
    // Build 233 comes first but is a beta, so the newest stable build is 232. Build 231 is stable
    // too but older, and its jar is not served, so choosing it fails on download.
    server.Set("/paper/v3/projects/paper/versions/1.21.4/builds",
               Answer("[" +
                      PaperBuildJson(233, "BETA", "paper-1.21.4-233.jar", Sha256Hex(paper_beta_jar),
                                     paper_beta_jar.size(), server.Url("/paper/dl/paper-1.21.4-233.jar")) +
                      "," +
                      PaperBuildJson(232, "STABLE", "paper-1.21.4-232.jar", Sha256Hex(paper_jar), paper_jar.size(),
                                     server.Url("/paper/dl/paper-1.21.4-232.jar")) +
                      "," +
                      PaperBuildJson(231, "STABLE", "paper-1.21.4-231.jar", Sha256Hex("old"), 3,
                                     server.Url("/paper/dl/paper-1.21.4-231.jar")) +
                      "]"));
    // Has an alpha build only, which gives the case of a version without any stable build; its jar
    // is not served either.
    server.Set("/paper/v3/projects/paper/versions/1.16.5/builds",
               Answer("[" +
                      PaperBuildJson(794, "ALPHA", "paper-1.16.5-794.jar", Sha256Hex("a"), 1,
                                     server.Url("/paper/dl/paper-1.16.5-794.jar")) +
                      "]"));
  }

  std::string ManifestUrl() { return server.Url("/manifest.json"); }
  // Without a trailing slash: the paths registered above continue it with
  // "/versions/1.21.4/builds".
  std::string PaperApi() { return server.Url("/paper/v3/projects/paper"); }
};

}  // namespace vestrant::testing
