// The status query over a real loopback connection: hostile replies from a
// small stand-in, and the Java test server (running, then stopped with SIGSTOP).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "base/clock.h"
#include "platform/child_process.h"
#include "players/server_status.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace vestrant {
namespace {

using namespace vestrant::testing;

// Builds a status reply as it travels: packet id 0, the JSON's length, the JSON, and in front the
// length of all that. For "{}" the body is 1 + 1 + 2 = 4 bytes, so the wire carries 04 00 02 and
// the two braces.
std::string Packet(const std::string& json) {
  std::string body = EncodeVarInt(0) + EncodeVarInt(static_cast<std::uint32_t>(json.size())) + json;
  return EncodeVarInt(static_cast<std::uint32_t>(body.size())) + body;
}

// Accepts one connection on 127.0.0.1, reads the request, then runs `act`
// with a send function until it returns or the stand-in goes.
class StandIn {
 public:
  using Send = std::function<bool(const std::string&)>;
  explicit StandIn(std::function<void(const Send&, const std::atomic<bool>& stop)> act) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, which lets the system pick a free one; getsockname then reads back which
    // it was.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 1) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      throw std::runtime_error("no loopback port");
    }
    port_ = ntohs(addr.sin_port);
    // Started only once the socket listens, so a query made right after the constructor can
    // connect even before accept runs.
    thread_ = std::thread([this, act = std::move(act)] {
      // Fails when the destructor shuts the socket down before anyone has connected.
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      // Waits at most 200 ms for a request, so a client that sends nothing cannot hold up the join
      // in the destructor.
      timeval tv{0, 200000};
      ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      char buf[512];
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n > 0) request_.assign(buf, static_cast<std::size_t>(n));
      // With MSG_NOSIGNAL, writing to a client that has hung up returns an error instead of
      // raising SIGPIPE, which would end the test program. The act sees false and can stop.
      act([c](const std::string& bytes) { return ::send(c, bytes.data(), bytes.size(), MSG_NOSIGNAL) >= 0; }, stop_);
      ::close(c);
    });
  }
  ~StandIn() {
    // The order matters: the flag ends an act that loops, the shutdown wakes a blocked accept, and
    // the descriptor is closed only after the join, when the thread no longer uses it.
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
  }
  int Port() const { return port_; }
  // Meant to be read after a reply has arrived, since the thread stores the request before act
  // sends anything.
  const std::string& Request() const { return request_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::string request_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct Timed {
  StatusResult result;
  long long ms = 0;
};

Timed Query(int port) {
  // A steady clock, so a change of the system time cannot distort the measured limit.
  const auto start = std::chrono::steady_clock::now();
  Timed t;
  t.result = QueryServerStatus(port, SystemClock());
  t.ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  return t;
}

TEST(StatusQueryTest, AGoodReplyAnswersAndTheRequestIsTheStatusHandshake) {
  const std::string json = R"({"version":{"name":"1.21.4","protocol":769},"players":{"max":20,"online":3},)"
                           R"("description":"\u00a7eHi"})";
  // json is declared before peer and so outlives the thread, which reads it by reference.
  StandIn peer([&](const StandIn::Send& send, const std::atomic<bool>&) {
    const std::string wire = Packet(json);
    // In small pieces, as a slow link delivers them.
    for (std::size_t i = 0; i < wire.size(); i += 7) send(wire.substr(i, 7));
  });
  const Timed t = Query(peer.Port());
  ASSERT_TRUE(t.result.answered) << t.result.why;
  EXPECT_EQ(t.result.status.online, 3);
  // The colour code, the section sign and the letter after it, is taken out of the description.
  EXPECT_EQ(t.result.status.motd, "Hi");
  EXPECT_EQ(peer.Request(), StatusRequest(peer.Port()));
  // rfind with position 0 tests for a prefix; the latency that follows differs from run to run.
  EXPECT_EQ(StatusLineText(t.result).rfind("在线 3/20 · 延迟 ", 0), 0u) << StatusLineText(t.result);
}

TEST(StatusQueryTest, HostileRepliesEndWithinTheLimitAndAnswerNothing) {
  struct Case {
    const char* what;
    std::function<void(const StandIn::Send&, const std::atomic<bool>&)> act;
    bool quick;  // refused as soon as it is seen, not by the time limit
  };
  const Case cases[] = {
      {"a length past the limit",
       [](const StandIn::Send& send, const std::atomic<bool>&) {
         // Nothing but the length is sent, so the refusal cannot depend on the data that would
         // follow.
         send(EncodeVarInt(static_cast<std::uint32_t>(kStatusPacketLimit + 1)));
       },
       true},
      {"a VarInt of 6 bytes",
       [](const StandIn::Send& send, const std::atomic<bool>&) { send("\x80\x80\x80\x80\x80\x01"); }, true},
      {"JSON of 10 MB",
       [](const StandIn::Send& send, const std::atomic<bool>& stop) {
         const std::string json = "\"" + std::string(10u << 20, 'a') + "\"";
         const std::string wire = Packet(json);
         // Stops on a failed send, because the client may hang up as soon as it has seen the
         // length.
         for (std::size_t i = 0; i < wire.size() && !stop; i += 65536) {
           if (!send(wire.substr(i, 65536))) break;
         }
       },
       true},
      {"garbage",
       [](const StandIn::Send& send, const std::atomic<bool>&) {
         std::string junk;
         // Computed rather than random, so each run sends the same bytes.
         for (int i = 0; i < 5000; ++i) junk += static_cast<char>((i * 7919) & 0xff);
         send(junk);
       },
       true},
      {"a reply that never ends",
       [](const StandIn::Send& send, const std::atomic<bool>& stop) {
         // The lengths agree with each other: 1 + 3 + 99990 bytes fit into 100000, so nothing is
         // refused early. At one byte every 20 ms the JSON would take over half an hour, and each
         // read still gets data. Only a limit on the whole query ends this, not one on a single
         // read.
         send(EncodeVarInt(100000) + EncodeVarInt(0) + EncodeVarInt(99990));
         while (!stop && send("a")) std::this_thread::sleep_for(std::chrono::milliseconds(20));
       },
       false},
      {"no reply at all",
       [](const StandIn::Send&, const std::atomic<bool>& stop) {
         while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(20));
       },
       false},
      {"a reply cut short",
       [](const StandIn::Send& send, const std::atomic<bool>&) { send(EncodeVarInt(50) + "\x00"); }, true},
  };
  for (const Case& c : cases) {
    StandIn peer(c.act);
    const Timed t = Query(peer.Port());
    EXPECT_FALSE(t.result.answered) << c.what;
    EXPECT_FALSE(t.result.why.empty()) << c.what;
    EXPECT_EQ(StatusLineText(t.result), "无响应") << c.what;
    // The extra second allows for a slow test machine. Quick cases have to end at least half a
    // second before the limit, which shows that the reply itself was refused.
    EXPECT_LT(t.ms, kStatusTimeoutMs + 1000) << c.what;
    if (c.quick) {
      EXPECT_LT(t.ms, kStatusTimeoutMs - 500) << c.what;
    }
  }
}

TEST(StatusQueryTest, NothingListeningIsNoAnswer) {
  int port = 0;
  {
    // The probe is gone before the query starts, leaving a port number with no listener behind it.
    BusyPort probe;
    port = probe.Port();
  }
  const Timed t = Query(port);
  EXPECT_FALSE(t.result.answered);
  EXPECT_EQ(t.result.why, "端口无人监听");
  // Both numbers lie outside 1 to 65535 and must give no answer.
  EXPECT_FALSE(QueryServerStatus(0, SystemClock()).answered);
  EXPECT_FALSE(QueryServerStatus(70000, SystemClock()).answered);
}

TEST(StatusQueryTest, TheJavaTestServerAnswersUntilItIsStopped) {
  if (TestServerJar().empty()) GTEST_SKIP() << "the Java test server was not built (no JDK)";
  int port = 0;
  {
    BusyPort probe;
    port = probe.Port();
  }
  TempDir dir;
  PrepareServerDir(dir.Path(), "server.jar", port);
  auto server = platform::ChildProcess::Start("\"" + JavaExecutable() + "\" -Xmx128m -jar server.jar", dir.Path(), 0);
  ASSERT_TRUE(server);
  // Asks up to 300 times with 200 ms between tries, a minute or more, since the Java server needs
  // time to start. If it runs out of tries the caller finds out by checking answered.
  auto answer_until = [&](const std::function<bool(const StatusResult&)>& done) {
    for (int i = 0; i < 300; ++i) {
      StatusResult r = QueryServerStatus(port, SystemClock());
      if (r.answered && done(r)) return r;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return StatusResult{};
  };
  StatusResult r = answer_until([](const StatusResult&) { return true; });
  ASSERT_TRUE(r.answered);
  EXPECT_EQ(r.status.version_name, "1.7.10");
  EXPECT_EQ(r.status.protocol, 5);
  EXPECT_EQ(r.status.max, 20);
  EXPECT_EQ(r.status.motd, "A Minecraft Server");

  ASSERT_TRUE(server->Write("test-join Steve\r\n"));
  // The join shows up in the status some time after the command is written, so this polls until
  // one player is online.
  r = answer_until([](const StatusResult& s) { return s.status.online == 1; });
  ASSERT_TRUE(r.answered);
  EXPECT_EQ(r.status.sample, std::vector<std::string>{"Steve"});

  // A stopped process accepts nothing it reads: the query ends by its limit.
  ASSERT_EQ(::kill(static_cast<pid_t>(server->Pid()), SIGSTOP), 0);
  // The system still completes connections for a stopped process that listens, so the connect
  // works but no reply follows. The reason is therefore the time limit and not a port without a
  // listener.
  const Timed stopped = Query(port);
  EXPECT_FALSE(stopped.result.answered);
  EXPECT_EQ(stopped.result.why, "超时");
  EXPECT_LT(stopped.ms, kStatusTimeoutMs + 1000);
  ::kill(static_cast<pid_t>(server->Pid()), SIGCONT);
  // Polls again, as the resumed process may need a moment before it replies.
  EXPECT_TRUE(answer_until([](const StatusResult&) { return true; }).answered);
  server->Terminate();
}

}  // namespace
}  // namespace vestrant
