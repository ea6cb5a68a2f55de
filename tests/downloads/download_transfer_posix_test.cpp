// The downloads against a loopback server holding the publishers' files.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "downloads/download_fixtures.h"
#include "downloads/http_transfer.h"
#include "downloads/server_catalog.h"
#include "platform/fs.h"
#include "support/temp_dir.h"

namespace vestrant::downloads {
namespace {

using namespace vestrant::testing;

// The test framework builds a new fixture for each test, so a test may replace server answers,
// edit config or set cancel without any of it reaching the next one.
class DownloadTransfer : public ::testing::Test {
 protected:
  // Both publisher addresses point at the loopback server. The other config fields keep their
  // defaults until a test changes them, as the stall test does.
  DownloadTransfer() {
    config.vanilla_manifest = published.ManifestUrl();
    config.paper_api = published.PaperApi();
    config.user_agent = UserAgent();
  }
  std::string RunFile(const std::string& name) const { return dir.File(name); }

  // Declared first and so destroyed last: the server outlives the other members.
  PublishedFixture published;
  DownloadConfig config;
  TempDir dir;
  // Atomic because the cancel test sets it from a second thread while DownloadFile is running on
  // the test's own.
  std::atomic<bool> cancel{false};
};

// Follows the whole vanilla path: the list gives the ids, resolving an id gives the file
// description, and that description alone is what DownloadFile works from.
TEST_F(DownloadTransfer, VanillaListResolveAndDownload) {
  const VersionListResult list = ListVersions(Flavor::kVanilla, config, nullptr);
  ASSERT_EQ(list.error, "");
  EXPECT_EQ(list.versions, (std::vector<std::string>{"1.21.4", "1.16.5"}));
  // The two listed versions need different Java, 8 here and 21 below, so an answer that ignored
  // the version would fail one of the checks.
  EXPECT_EQ(LookUpJavaNeed("1.16.5", config, nullptr).java_major, 8);

  const ResolveResult r = ResolveDownload(Flavor::kVanilla, "1.21.4", config, nullptr);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.java_major, 21);
  EXPECT_EQ(r.file.name, "minecraft_server.1.21.4.jar");

  std::vector<TransferProgress> seen;
  const TransferResult t =
      DownloadFile(r.file, dir.Path(), config, cancel, [&](const TransferProgress& p) { seen.push_back(p); });
  ASSERT_EQ(t.outcome, TransferOutcome::kDone) << t.message;
  EXPECT_EQ(t.path, RunFile("minecraft_server.1.21.4.jar"));
  EXPECT_EQ(ReadFile(t.path), published.jar_1214);
  EXPECT_FALSE(platform::PathExists(t.path + ".part"));
  // Fatal on purpose: calling back() on an empty vector is undefined.
  ASSERT_FALSE(seen.empty());
  // The last report must cover the whole file, so that received has caught up with total when the
  // transfer ends.
  EXPECT_EQ(seen.back().received, published.jar_1214.size());
  EXPECT_EQ(seen.back().total, published.jar_1214.size());

  // Every request named the manager, never a generic agent.
  for (const SeenRequest& s : published.server.Seen()) EXPECT_EQ(s.user_agent, UserAgent()) << s.path;
}

TEST_F(DownloadTransfer, PaperTakesStableBuildAndVanillaJavaNeed) {
  const VersionListResult list = ListVersions(Flavor::kPaper, config, nullptr);
  ASSERT_EQ(list.error, "");
  EXPECT_EQ(list.versions, (std::vector<std::string>{"1.21.4", "1.21.3", "1.16.5", "1.9.4"}));

  const ResolveResult r = ResolveDownload(Flavor::kPaper, "1.21.4", config, nullptr);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.file.name, "paper-1.21.4-232.jar");
  EXPECT_EQ(r.java_major, 21) << "what vanilla 1.21.4 needs";
  const TransferResult t = DownloadFile(r.file, dir.Path(), config, cancel, nullptr);
  ASSERT_EQ(t.outcome, TransferOutcome::kDone) << t.message;
  EXPECT_EQ(ReadFile(RunFile("paper-1.21.4-232.jar")), published.paper_jar);

  // 1.16.5 is in the Paper list above and still cannot be resolved: being listed does not promise
  // a stable build.
  EXPECT_EQ(ResolveDownload(Flavor::kPaper, "1.16.5", config, nullptr).error,
            "Paper 1.16.5 没有稳定版构建（STABLE / RECOMMENDED），无法下载。");
  EXPECT_EQ(ResolveDownload(Flavor::kVanilla, "24w14a", config, nullptr).error, "版本 24w14a 没有服务端下载。");
}

TEST_F(DownloadTransfer, ServerAnswersThatFail) {
  // What each bad answer leaves: the outcome, the message, and never a file.
  struct Case {
    const char* what;
    HttpAnswer answer;
    std::string digest;  // empty: the body's own
    std::size_t size;    // 0: the body's own
    platform::HashKind kind;
    TransferOutcome outcome;
    std::string message;
  };
  // The cases below are cut from or added to these 100000 bytes, which also give the published
  // size and digest when a case sets none.
  const std::string body = JarBytes(100000, 'z');
  HttpAnswer truncated = Answer(body.substr(0, 60000));
  // Sends 60000 bytes but announces 100000. The announced length agrees with the published size,
  // so only the count of bytes received shows the loss.
  truncated.claimed_length = 100000;
  // Ten bytes too many: 100010 sent against a published size of 100000.
  HttpAnswer too_large = Answer(body + "more bytes");
  const std::vector<Case> cases = {
      {"sha1 differs", Answer(body), Sha1Hex("other"), 0, platform::HashKind::kSha1, TransferOutcome::kMismatch,
       "下载的文件校验失败（SHA-1 不符），已删除，请重试或换一个下载源。"},
      {"sha256 differs", Answer(body), Sha256Hex("other"), 0, platform::HashKind::kSha256, TransferOutcome::kMismatch,
       "下载的文件校验失败（SHA-256 不符），已删除，请重试或换一个下载源。"},
      {"truncated", truncated, "", 0, platform::HashKind::kSha1, TransferOutcome::kMismatch,
       std::string(kSizeMismatchText)},
      {"shorter than published", Answer(body.substr(0, 99999)), "", 100000, platform::HashKind::kSha1,
       TransferOutcome::kMismatch, std::string(kSizeMismatchText)},
      {"larger than published", too_large, "", 100000, platform::HashKind::kSha1, TransferOutcome::kMismatch,
       std::string(kTooLargeText)},
      {"404", Answer("gone", 404), "", 0, platform::HashKind::kSha1, TransferOutcome::kFailed,
       "下载失败：" + published.server.Url("").substr(7) + " 回答 HTTP 404。"},
      {"an error page longer than the file", Answer(std::string(300000, 'e'), 503), "", 0, platform::HashKind::kSha1,
       TransferOutcome::kFailed, "下载失败：" + published.server.Url("").substr(7) + " 回答 HTTP 503。"},
  };
  // Has the same name as the file each case downloads. It is written once, before the loop, so
  // damage done by one case would still show in those after it.
  WriteFile(RunFile("server.jar"), "the jar in use");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one path, so the answer must be replaced before DownloadFile asks for it.
    published.server.Set("/f.jar", c.answer);
    PublishedFile file;
    file.url = published.server.Url("/f.jar");
    file.name = "server.jar";
    file.hash = c.kind;
    file.size = c.size ? c.size : body.size();
    // Without a digest of its own, a case gets that of the first file.size bytes of body. For the
    // oversized answer those are exactly its first 100000 bytes, so stopping there and comparing
    // digests would pass; the extra bytes themselves must be noticed.
    file.digest = !c.digest.empty()                     ? c.digest
                  : c.kind == platform::HashKind::kSha1 ? Sha1Hex(body.substr(0, file.size))
                                                        : Sha256Hex(body.substr(0, file.size));
    const TransferResult t = DownloadFile(file, dir.Path(), config, cancel, nullptr);
    EXPECT_EQ(t.outcome, c.outcome);
    EXPECT_EQ(t.message, c.message);
    EXPECT_FALSE(platform::PathExists(RunFile("server.jar.part")));
    EXPECT_EQ(ReadFile(RunFile("server.jar")), "the jar in use") << "the existing jar is never touched";
  }
}

TEST_F(DownloadTransfer, StalledServerFailsNamingTheSource) {
  HttpAnswer stall = Answer(JarBytes(50000, 's'));
  // The server goes silent after 1000 of 50000 bytes. Size and digest below are correct, so the
  // silence is the only reason to fail.
  stall.stall_after = 1000;
  published.server.Set("/stall.jar", stall);
  PublishedFile file{published.server.Url("/stall.jar"), "stall.jar", platform::HashKind::kSha1, Sha1Hex(*stall.body),
                     stall.body->size()};
  // One second keeps the test short and is the "1 秒" in the expected message.
  config.stall_ms = 1000;
  const auto start = std::chrono::steady_clock::now();
  const TransferResult t = DownloadFile(file, dir.Path(), config, cancel, nullptr);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(t.outcome, TransferOutcome::kFailed);
  EXPECT_EQ(t.message, "下载失败：下载源 " + HostOf(file.url) + " 已 1 秒没有发送数据，请重试或换一个下载源。");
  // The lower bound leaves some slack for timers. The upper one stays below the 30 seconds that
  // ReadDownloadConfig gives when nothing is set, so it would catch a transfer that waited that
  // long.
  EXPECT_GE(took, std::chrono::milliseconds(900));
  EXPECT_LT(took, std::chrono::seconds(20));
  EXPECT_FALSE(platform::PathExists(RunFile("stall.jar")));
  EXPECT_FALSE(platform::PathExists(RunFile("stall.jar.part")));
}

TEST_F(DownloadTransfer, CancelStopsAndLeavesNothing) {
  HttpAnswer stall = Answer(JarBytes(50000, 'c'));
  stall.stall_after = 2000;
  published.server.Set("/slow.jar", stall);
  PublishedFile file{published.server.Url("/slow.jar"), "slow.jar", platform::HashKind::kSha1, Sha1Hex(*stall.body),
                     stall.body->size()};
  // Waits until the server reports a stalled request before it sets the flag, so the cancel lands
  // in the middle of a transfer and not before it starts.
  std::thread canceller([&] {
    while (published.server.Stalled() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    cancel = true;
  });
  const TransferResult t = DownloadFile(file, dir.Path(), config, cancel, nullptr);
  // Must come before the thread object goes out of scope, since destroying a joinable std::thread
  // ends the program.
  canceller.join();
  EXPECT_EQ(t.outcome, TransferOutcome::kCancelled);
  EXPECT_EQ(t.message, "下载已取消。");
  EXPECT_FALSE(platform::PathExists(RunFile("slow.jar")));
  EXPECT_FALSE(platform::PathExists(RunFile("slow.jar.part")));
}

TEST_F(DownloadTransfer, VersionJsonMustMatchItsManifestSha1) {
  // The mirror (or anyone between) hands over another version file: refused.
  published.server.Set("/meta/1.21.4.json",
                       Answer(VersionJson(published.server.Url("/data/other.jar"), Sha1Hex("x"), 1, 21)));
  // The manifest still carries the SHA-1 of the document that was replaced, so resolving fails
  // here, before there is a file description to download from.
  EXPECT_EQ(ResolveDownload(Flavor::kVanilla, "1.21.4", config, nullptr).error,
            "版本 1.21.4 的信息文件校验失败（SHA-1 不符），请重试或换一个下载源。");
}

TEST_F(DownloadTransfer, RefusesPlainHttpElsewhereAndBadDocuments) {
  // The .invalid domain is reserved and never resolves. The error must therefore come from the
  // check of the address, not from a failed connection.
  config.vanilla_manifest = "http://example.invalid/manifest.json";
  EXPECT_EQ(ListVersions(Flavor::kVanilla, config, nullptr).error,
            "不安全的下载地址（http 只用于本机）：http://example.invalid/manifest.json");
  config.vanilla_manifest = published.server.Url("/missing.json");
  EXPECT_EQ(ListVersions(Flavor::kVanilla, config, nullptr).error,
            "下载失败：" + HostOf(config.vanilla_manifest) + " 回答 HTTP 404。");
  // A redirect down to plain http is not followed, even on loopback.
  HttpAnswer redirect = Answer("", 302);
  // The target is the fixture's working manifest, so following the redirect would give a valid
  // list and no error.
  redirect.extra_headers = "Location: " + published.ManifestUrl() + "\r\n";
  published.server.Set("/moved.json", redirect);
  config.vanilla_manifest = published.server.Url("/moved.json");
  const std::string moved = ListVersions(Flavor::kVanilla, config, nullptr).error;
  // Only the start is compared; the detail inside the parentheses is left open.
  EXPECT_TRUE(moved.starts_with("下载失败：无法从 " + HostOf(config.vanilla_manifest) + " 下载（")) << moved;
  // The transfer itself succeeds here, so the error has to come from parsing the cut-off text.
  published.server.Set("/broken.json", Answer("{\"versions\": ["));
  config.vanilla_manifest = published.server.Url("/broken.json");
  EXPECT_EQ(ListVersions(Flavor::kVanilla, config, nullptr).error, "版本列表不是有效的 JSON。");
}

}  // namespace
}  // namespace vestrant::downloads
