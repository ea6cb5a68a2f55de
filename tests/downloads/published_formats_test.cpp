/*
 * Feeds hand-written JSON, file names and addresses to the parsers and address rules and checks
 * what comes out, without any network. On the vanilla side a manifest leads to a version's entry,
 * and that version's JSON to its server file and Java need; on the Paper side a project gives the
 * version list and a build list gives the file. The parsers report bad input in the error field of
 * their result, so a caller has to look there before using the rest. The tests share no state.
 * Only the settings test has steps that build on each other, since each write there stays in force
 * for the later reads.
 */
#include <gtest/gtest.h>

#include "config/settings.h"
#include "downloads/download_sources.h"
#include "downloads/published_formats.h"
#include "support/temp_dir.h"

namespace vestrant::downloads {
namespace {

// Keeps entries of type release in the order given: 1.8.9 stays ahead of 1.21.3, so nothing is
// sorted. "../evil" is marked as a release too but is dropped because of its id.
TEST(PublishedFormats, VanillaManifestListsReleasesInManifestOrder) {
  const Manifest m = ParseVanillaManifest(R"({"latest":{"release":"1.21.4","snapshot":"25w02a"},"versions":[
    {"id":"25w02a","type":"snapshot","url":"https://h/25w02a.json","sha1":"AA","time":"t","releaseTime":"t","complianceLevel":1},
    {"id":"1.21.4","type":"release","url":"https://h/1.21.4.json","sha1":"BB","time":"t","releaseTime":"t","complianceLevel":1},
    {"id":"1.21.4-rc3","type":"snapshot","url":"https://h/rc.json","sha1":"cc"},
    {"id":"1.8.9","type":"release","url":"https://h/1.8.9.json","sha1":"dd"},
    {"id":"1.21.3","type":"release","url":"https://h/1.21.3.json","sha1":"ee"},
    {"id":"b1.7.3","type":"old_beta","url":"https://h/b.json","sha1":"ff"},
    {"id":"a1.0.4","type":"old_alpha","url":"https://h/a.json","sha1":"00"},
    {"id":"../evil","type":"release","url":"https://h/e.json","sha1":"11"}]})");
  ASSERT_EQ(m.error, "");
  EXPECT_EQ(ReleaseIds(m), (std::vector<std::string>{"1.21.4", "1.8.9", "1.21.3"}));
  // Fatal because the next line dereferences the pointer, which is null for an unknown id.
  ASSERT_NE(FindVersion(m, "1.21.4"), nullptr);
  EXPECT_EQ(FindVersion(m, "1.21.4")->sha1, "bb") << "digests compare in lower case";

  // In turn: no text, cut-off JSON, a root that is not an object, and a versions member that is an
  // object where a list is needed.
  for (const char* bad : {"", "{", "[]", R"({"versions":{}})"}) {
    EXPECT_NE(ParseVanillaManifest(bad).error, "") << bad;
  }
  EXPECT_EQ(ParseVanillaManifest("{").error, "版本列表不是有效的 JSON。");
}

TEST(PublishedFormats, VersionJsonGivesServerAndJavaOrSaysWhatIsMissing) {
  const VersionDetails d = ParseVersionJson(R"({"javaVersion":{"component":"java-runtime-delta","majorVersion":21},
    "downloads":{"server":{"sha1":"4707D00EB834B446575D89A61A11B5D548D8C001","size":57555044,
    "url":"https://piston-data.mojang.com/v1/objects/4707d00eb834b446575d89a61a11b5d548d8c001/server.jar"}}})",
                                            "1.21.4");
  ASSERT_EQ(d.error, "");
  ASSERT_TRUE(d.server);
  EXPECT_EQ(d.java_major, 21);
  // The name is made from the version passed in; the URL ends in plain server.jar, which would be
  // the same for each version.
  EXPECT_EQ(d.server->name, "minecraft_server.1.21.4.jar");
  // Given in upper case above and stored in lower case, so it can be compared directly with a
  // computed digest.
  EXPECT_EQ(d.server->digest, "4707d00eb834b446575d89a61a11b5d548d8c001");
  EXPECT_EQ(d.server->size, 57555044u);
  EXPECT_EQ(d.server->hash, platform::HashKind::kSha1);

  // No server download is not an error of the file: the version has none.
  const VersionDetails none =
      ParseVersionJson(R"({"javaVersion":{"majorVersion":8},"downloads":{"client":{}}})", "1.0");
  // Callers therefore have to test both error and server: an empty error alone does not mean there
  // is a file.
  EXPECT_EQ(none.error, "");
  EXPECT_FALSE(none.server);
  EXPECT_EQ(none.java_major, 8);

  // An entry that cannot be checked is refused.
  const std::string sha1 = R"("sha1":"4707d00eb834b446575d89a61a11b5d548d8c001")";
  for (const std::string& server :
       {std::string(R"("sha1":"xyz","size":1,"url":"https://h/s.jar")"), sha1 + R"(,"url":"https://h/s.jar")",
        sha1 + R"(,"size":-5,"url":"https://h/s.jar")", sha1 + R"(,"size":5)"}) {
    EXPECT_NE(ParseVersionJson(R"({"downloads":{"server":{)" + server + "}}}", "1.2").error, "") << server;
  }
}

TEST(PublishedFormats, PaperVersionsNewestFirstWithoutPreviews) {
  const PaperVersions v = ParsePaperProject(R"({"project":{"id":"paper","name":"Paper"},"versions":{
    "1.9":["1.9.4"],
    "1.21":["1.21.4","1.21.4-rc1","1.21.3","1.21.4-pre2","1.21"],
    "1.20":["1.20.6","1.20.10"],
    "1.14":["1.14","1.14-pre5","19w14b"]}})");
  ASSERT_EQ(v.error, "");
  // Ordered by number, part by part: 1.20.10 comes before 1.20.6 because 10 is greater than 6,
  // although text order says otherwise. The group order in the JSON does not matter, and 1.21
  // follows 1.21.3 as the shorter version. Ids with -rc or -pre and the weekly 19w14b are left
  // out.
  EXPECT_EQ(v.versions, (std::vector<std::string>{"1.21.4", "1.21.3", "1.21", "1.20.10", "1.20.6", "1.14", "1.9.4"}));
  EXPECT_NE(ParsePaperProject(R"({"versions":["1.21"]})").error, "");
}

TEST(PublishedFormats, PaperTakesNewestStableBuildOverNewerBeta) {
  // 64 hex digits, the length of a SHA-256, in upper case to show that this digest is lowered too.
  const std::string sha = std::string(64, 'A');
  // Builds one entry of the list; callers add the brackets and commas.
  auto build = [&](int id, const char* channel, const char* name) {
    return std::string(R"({"id":)") + std::to_string(id) + R"(,"time":"t","channel":")" + channel +
           R"(","commits":[],"downloads":{"server:default":{"name":")" + name + R"(","checksums":{"sha256":")" + sha +
           R"("},"size":10,"url":"https://fill-data.example/)" + name + R"("}}})";
  };
  // 234 and 233 are newer but BETA and ALPHA. STABLE and RECOMMENDED both qualify, and of 232 and
  // 230 the newer one wins.
  const PaperBuild b = ChooseStableBuild(
      "[" + build(234, "BETA", "paper-1.21.4-234.jar") + "," + build(233, "ALPHA", "paper-1.21.4-233.jar") + "," +
          build(232, "STABLE", "paper-1.21.4-232.jar") + "," + build(230, "RECOMMENDED", "paper-1.21.4-230.jar") + "]",
      "1.21.4");
  ASSERT_EQ(b.error, "");
  ASSERT_TRUE(b.file);
  EXPECT_EQ(b.id, 232);
  EXPECT_EQ(b.file->name, "paper-1.21.4-232.jar");
  EXPECT_EQ(b.file->digest, std::string(64, 'a'));
  EXPECT_EQ(b.file->hash, platform::HashKind::kSha256);

  const PaperBuild only_beta = ChooseStableBuild("[" + build(9, "BETA", "paper-1.21.5-9.jar") + "]", "1.21.5");
  EXPECT_FALSE(only_beta.file);
  EXPECT_EQ(only_beta.error, "Paper 1.21.5 没有稳定版构建（STABLE / RECOMMENDED），无法下载。");
  // A name that would leave the run directory is not used.
  const PaperBuild evil = ChooseStableBuild("[" + build(3, "STABLE", "../paper.jar") + "]", "1.21.5");
  EXPECT_FALSE(evil.file);
  // A stable build with an unusable name ends in an error, not in a result that is silently empty.
  EXPECT_NE(evil.error, "");
}

TEST(PublishedFormats, SafeNames) {
  for (const char* ok : {"paper-1.21.4-232.jar", "minecraft_server.1.21.4.jar", "a+b.jar"})
    EXPECT_TRUE(IsSafeJarName(ok)) << ok;
  // Beyond path separators this refuses a leading dot, another extension, a trailing space, two
  // dots in a row, and a colon, which on Windows would select a drive.
  for (const char* bad :
       {"../x.jar", "a/b.jar", "a\\b.jar", ".jar", ".hidden.jar", "x.exe", "x.jar ", "x..jar", "C:x.jar"}) {
    EXPECT_FALSE(IsSafeJarName(bad)) << bad;
  }
}

TEST(DownloadSources, MirrorRewritesOnlyTheOfficialHosts) {
  const std::string data = "https://piston-data.mojang.com/v1/objects/abc/server.jar";
  EXPECT_EQ(VanillaFileUrl(data, VanillaSource::kOfficial), data);
  // Only the host is exchanged; the path stays, so the mirror is expected to serve the same
  // layout.
  EXPECT_EQ(VanillaFileUrl(data, VanillaSource::kMirror), "https://bmclapi2.bangbang93.com/v1/objects/abc/server.jar");
  EXPECT_EQ(VanillaFileUrl("https://piston-meta.mojang.com/v1/packages/x/1.21.4.json", VanillaSource::kMirror),
            "https://bmclapi2.bangbang93.com/v1/packages/x/1.21.4.json");
  EXPECT_EQ(VanillaFileUrl("https://launcher.mojang.com/v1/objects/y/server.jar", VanillaSource::kMirror),
            "https://bmclapi2.bangbang93.com/v1/objects/y/server.jar");
  // Other hosts, and an official name elsewhere in the URL, stay.
  for (const char* kept :
       {"https://piston-data.mojang.com.evil.example/x", "https://example.org/piston-data.mojang.com/x",
        "http://127.0.0.1:8080/piston-meta.mojang.com"}) {
    EXPECT_EQ(VanillaFileUrl(kept, VanillaSource::kMirror), kept);
  }
}

TEST(DownloadSources, PlainHttpOnlyToLoopback) {
  for (const char* ok : {"https://example.org/a", "http://127.0.0.1:5000/x", "http://127.1.2.3/x",
                         "http://localhost:80/x", "http://[::1]:9/x", "HTTPS://EXAMPLE.ORG/"}) {
    EXPECT_EQ(CheckFetchableUrl(ok), "") << ok;
  }
  for (const char* bad :
       {"http://example.org/a", "http://127.0.0.1.example.org/x", "http://10.0.0.1/x", "http://127.0.0.1@example.org/",
        "ftp://127.0.0.1/x", "file:///etc/passwd", "no url", "http://128.0.0.1/"}) {
    EXPECT_NE(CheckFetchableUrl(bad), "") << bad;
  }
  EXPECT_EQ(HostOf("https://fill.papermc.io/v3/projects/paper"), "fill.papermc.io");
  // The port is kept, which lets error messages tell two local servers apart.
  EXPECT_EQ(HostOf("http://127.0.0.1:8080/x"), "127.0.0.1:8080");
}

TEST(DownloadSources, SettingsAndTheirDefaults) {
  testing::TempDir dir;
  RunDir run_dir(dir.Path());
  Settings settings(run_dir);
  DownloadConfig c = ReadDownloadConfig(settings);
  EXPECT_EQ(c.source, VanillaSource::kOfficial);
  EXPECT_EQ(c.vanilla_manifest, kOfficialManifest);
  EXPECT_EQ(c.paper_api, kOfficialPaperApi);
  EXPECT_EQ(c.stall_ms, 30000);
  EXPECT_NE(c.user_agent.find("Vestrant/"), std::string::npos);
  EXPECT_EQ(c.user_agent.find("curl"), std::string::npos);

  ASSERT_TRUE(SaveVanillaSource(settings, VanillaSource::kMirror));
  EXPECT_EQ(settings.ReadSetting("VestrantDownload", "Source"), "bmclapi");
  // The config is a copy made at the time of reading, so it has to be read again after each
  // change.
  c = ReadDownloadConfig(settings);
  EXPECT_EQ(c.source, VanillaSource::kMirror);
  EXPECT_EQ(c.vanilla_manifest, kMirrorManifest);

  ASSERT_TRUE(settings.WriteSetting("VestrantDownload", "VanillaManifest", "http://127.0.0.1:1/m.json"));
  ASSERT_TRUE(settings.WriteSetting("VestrantDownload", "PaperApi", "http://127.0.0.1:1/paper/"));
  ASSERT_TRUE(settings.WriteSetting("VestrantDownload", "StallSeconds", "2"));
  c = ReadDownloadConfig(settings);
  // The source is still the mirror here, yet the address written by hand wins over the mirror's
  // own.
  EXPECT_EQ(c.vanilla_manifest, "http://127.0.0.1:1/m.json");
  // The slash at the end of the setting is removed, so paths can be appended without doubling it.
  EXPECT_EQ(c.paper_api, "http://127.0.0.1:1/paper");
  // The setting is in seconds and the field in milliseconds: "2" becomes 2000.
  EXPECT_EQ(c.stall_ms, 2000);
  // Text that is not a number falls back to the default of 30 seconds and does not turn into 0.
  ASSERT_TRUE(settings.WriteSetting("VestrantDownload", "StallSeconds", "soon"));
  EXPECT_EQ(ReadDownloadConfig(settings).stall_ms, 30000);
}

}  // namespace
}  // namespace vestrant::downloads
