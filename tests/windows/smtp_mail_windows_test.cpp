// The mail facility on Windows (libcurl built for it, Winsock underneath)
// against a small SMTP server of the test's own on 127.0.0.1.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "extras/smtp_mail.h"

namespace vestrant {
namespace {

// Accepts one session, answers every command as a plain server without
// extensions would, and keeps what the client said.
class LoopbackSmtp {
 public:
  // `refuse_recipient`: answer RCPT with 550. `offer_auth`: offer a login
  // (and take any), without TLS.
  explicit LoopbackSmtp(bool refuse_recipient = false, bool offer_auth = false)
      : refuse_(refuse_recipient), offer_auth_(offer_auth) {
    WSADATA data;
    // Winsock has to be started before the first socket call. ready_ gathers the outcome of the
    // whole set-up: once one step has failed, the && chain below skips the steps that depend on
    // it.
    ready_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof addr;
    ready_ = ready_ && listener_ != INVALID_SOCKET &&
             ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(listener_, 1) == 0 &&
             ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
    // The port was left at 0 for bind, so the system picked a free one, and getsockname wrote it
    // back into addr in network byte order. The bytes C3 50, for example, become 50000 here.
    port_ = ntohs(addr.sin_port);
    // The thread comes last because Serve uses listener_ at once. When the set-up failed no thread
    // exists, and the joinable() tests elsewhere skip the join.
    if (ready_) server_ = std::thread([this] { Serve(); });
  }
  ~LoopbackSmtp() {
    if (listener_ != INVALID_SOCKET) ::closesocket(listener_);  // ends a wait in accept
    // The join must come before the members go: Serve writes to them, and destroying a std::thread
    // that is still joinable ends the program.
    if (server_.joinable()) server_.join();
    ::WSACleanup();
  }

  bool Ready() const { return ready_; }
  int Port() const { return port_; }
  // After the client is done: the commands in order, and the DATA.
  std::vector<std::string> Commands() {
    ::closesocket(listener_);  // a client that never came is not waited for
    // Marks the listener as closed, so that the destructor does not close the same handle a second
    // time.
    listener_ = INVALID_SOCKET;
    // Serve fills commands_ and data_ without a lock. The join is what makes them complete and
    // readable from the test's thread.
    if (server_.joinable()) server_.join();
    return commands_;
  }
  // To be read after Commands(), whose join ends the thread that writes data_.
  const std::string& Data() const { return data_; }

 private:
  // Runs on the server thread and handles a single connection. TCP may split a line or join
  // several, so received bytes gather in pending and only complete lines, or a complete message,
  // are taken out of it.
  void Serve() {
    SOCKET c = ::accept(listener_, nullptr, nullptr);
    if (c == INVALID_SOCKET) return;
    // The limit is in milliseconds. A client that stays silent for 10 s makes recv fail, which
    // ends the session, so a join does not wait on it for ever.
    DWORD timeout = 10000;
    ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    Send(c, "220 loopback ESMTP\r\n");
    std::string pending;
    bool in_data = false;
    bool awaiting_credentials = false;
    char buf[4096];
    for (;;) {
      int n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      pending.append(buf, static_cast<std::size_t>(n));
      if (in_data) {
        std::size_t end = pending.find("\r\n.\r\n");
        if (end == std::string::npos) continue;
        // end + 2 keeps the line end of the last text line, and end + 5 drops the whole
        // terminator. With "a\r\n.\r\nQUIT\r\n", end is 1, data_ becomes "a\r\n" and "QUIT\r\n"
        // stays to be read as a command.
        data_ = pending.substr(0, end + 2);
        pending.erase(0, end + 5);
        in_data = false;
        Send(c, "250 queued\r\n");
      }
      std::size_t eol;
      bool quit = false;
      // Half a line stays in pending for the next recv. The loop also stops once DATA was
      // accepted, since what follows is message text and not commands.
      while (!in_data && (eol = pending.find("\r\n")) != std::string::npos) {
        std::string line = pending.substr(0, eol);
        pending.erase(0, eol + 2);
        commands_.push_back(line);
        const std::string verb = line.substr(0, 4);
        // Tested before the verbs, because this line holds encoded credentials and must not be
        // taken for a command.
        if (awaiting_credentials) {
          awaiting_credentials = false;
          Send(c, "235 2.7.0 accepted\r\n");
        } else if (verb == "EHLO" || verb == "HELO") {
          // In a reply of several lines "250-" says that more follows and "250 " marks the last
          // one.
          Send(c, offer_auth_ ? "250-loopback\r\n250 AUTH PLAIN LOGIN\r\n" : "250 loopback\r\n");
        } else if (verb == "AUTH") {
          // "AUTH PLAIN" alone asks for the credentials on the next line.
          awaiting_credentials = line.find(' ', 5) == std::string::npos;
          // In "AUTH PLAIN" no space follows position 5, so the empty 334 challenge asks for the
          // credentials. "AUTH PLAIN AGFi" has a space at position 10 and is accepted at once.
          Send(c, awaiting_credentials ? "334 \r\n" : "235 2.7.0 accepted\r\n");
        } else if (verb == "RCPT" && refuse_) {
          Send(c, "550 no such user\r\n");
        } else if (verb == "DATA") {
          Send(c, "354 go on\r\n");
          in_data = true;
          // The message may have come in the same read as the DATA line. Without this look the
          // outer loop would wait in recv for bytes it already has.
          std::size_t end = pending.find("\r\n.\r\n");
          if (end != std::string::npos) {
            data_ = pending.substr(0, end + 2);
            pending.erase(0, end + 5);
            in_data = false;
            Send(c, "250 queued\r\n");
          }
        } else if (verb == "QUIT") {
          Send(c, "221 bye\r\n");
          // The break below leaves only the loop over lines; the flag carries the end of the
          // session to the outer loop.
          quit = true;
          break;
        } else {
          Send(c, "250 ok\r\n");
        }
      }
      if (quit) break;
    }
    ::closesocket(c);
  }
  static void Send(SOCKET c, const std::string& s) { ::send(c, s.data(), static_cast<int>(s.size()), 0); }

  bool refuse_;
  bool offer_auth_;
  bool ready_ = false;
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::thread server_;
  std::vector<std::string> commands_;
  std::string data_;
};

extras::SmtpServer Target(int port, std::string account = "", std::string password = "") {
  extras::SmtpServer s;
  s.host = "127.0.0.1";
  s.port = port;
  s.account = std::move(account);
  s.password = std::move(password);
  return s;
}

extras::MailMessage Message() {
  extras::MailMessage m;
  m.from = "manager@vestrant.test";
  m.to = "makers@vestrant.test";
  m.subject = "\xe5\x8f\x8d\xe9\xa6\x88";  // UTF-8
  m.body = "first line\nsecond line";
  return m;
}

TEST(SmtpMailWindowsTest, MailReachesTheServerOnLoopback) {
  LoopbackSmtp server;
  ASSERT_TRUE(server.Ready());
  extras::SmtpServer target = Target(server.Port());
  extras::SmtpResult result = extras::SendMail(target, Message(), 15000);
  EXPECT_EQ(result.stage, extras::SmtpResult::Stage::kSent) << result.reason;
  std::vector<std::string> commands = server.Commands();
  // An assertion and not an expectation, because the lines below index into the vector. Entry 0 is
  // the client's greeting, so the envelope starts at entry 1.
  ASSERT_GE(commands.size(), 4u);
  EXPECT_EQ(commands[1], "MAIL FROM:<manager@vestrant.test>");
  EXPECT_EQ(commands[2], "RCPT TO:<makers@vestrant.test>");
  // The expected value is made with the same encoder the library offers, so this checks that the
  // header stands in the message on its own line, not how the encoding works.
  EXPECT_NE(server.Data().find("Subject: " + extras::EncodeHeaderWord(Message().subject) + "\r\n"), std::string::npos)
      << server.Data();
}

TEST(SmtpMailWindowsTest, RefusedRecipientIsASendFailure) {
  LoopbackSmtp server(true);
  ASSERT_TRUE(server.Ready());
  extras::SmtpServer target = Target(server.Port());
  extras::SmtpResult result = extras::SendMail(target, Message(), 15000);
  EXPECT_EQ(result.stage, extras::SmtpResult::Stage::kSendFailed);
  EXPECT_NE(result.reason.find("550"), std::string::npos) << result.reason;
}

bool AnyStartsWith(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& l : lines) {
    // rfind with position 0 can match only at the start, so a prefix further inside a line does
    // not count.
    if (l.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

TEST(SmtpMailWindowsTest, ALoginGoesToAServerWithoutTlsOnlyWhenAllowedOnLoopback) {
  // Port 0 is filled in by each block below from its own server. Both blocks share this target, so
  // the refused case has to run before the second block sets allow_plain_login.
  extras::SmtpServer target = Target(0, "manager@vestrant.test", "Ab12Cd34");
  {
    LoopbackSmtp server(false, true);
    ASSERT_TRUE(server.Ready());
    target.port = server.Port();
    extras::SmtpResult result = extras::SendMail(target, Message(), 15000);
    EXPECT_EQ(result.stage, extras::SmtpResult::Stage::kNoSecureChannel) << result.reason;
    std::vector<std::string> commands = server.Commands();
    // No AUTH means that the credentials were not offered, and no MAIL that the message was not
    // sent without a login instead.
    EXPECT_FALSE(AnyStartsWith(commands, "AUTH"));
    EXPECT_FALSE(AnyStartsWith(commands, "MAIL"));
  }
  {
    LoopbackSmtp server(false, true);
    ASSERT_TRUE(server.Ready());
    target.port = server.Port();
    target.allow_plain_login = true;
    extras::SmtpResult result = extras::SendMail(target, Message(), 15000);
    EXPECT_EQ(result.stage, extras::SmtpResult::Stage::kSent) << result.reason;
    std::vector<std::string> commands = server.Commands();
    EXPECT_TRUE(AnyStartsWith(commands, "AUTH"));
    EXPECT_TRUE(AnyStartsWith(commands, "MAIL FROM:<manager@vestrant.test>"));
  }
}

TEST(SmtpMailWindowsTest, NoServerIsAConnectFailure) {
  // Declared outside the block so that it outlives the server: the destructor has closed the
  // listener by the time SendMail tries the port.
  int port;
  {
    LoopbackSmtp closed;  // a port that was just free, and is again
    ASSERT_TRUE(closed.Ready());
    port = closed.Port();
  }
  extras::SmtpServer target = Target(port);
  EXPECT_EQ(extras::SendMail(target, Message(), 5000).stage, extras::SmtpResult::Stage::kConnectFailed);
}

}  // namespace
}  // namespace vestrant
