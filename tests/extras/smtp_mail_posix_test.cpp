// The mail facility's TLS rules against a real SMTP server on 127.0.0.1
// (aiosmtpd), with and without STARTTLS.
#include "extras/smtp_mail.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "extras/smtp_sink.h"

namespace vestrant {
namespace {

constexpr const char* kPassword = "Ab12Cd34";

extras::MailMessage Message() { return {"manager@vestrant.test", "makers@vestrant.test", "subject", "body"}; }

// Sets neither ca_file nor allow_plain_login; a test that needs one of them adds it, so the login
// rules are met with their defaults otherwise.
extras::SmtpServer Login(int port) {
  extras::SmtpServer s;
  s.host = "127.0.0.1";
  s.port = port;
  s.account = "manager@vestrant.test";
  s.password = kPassword;
  return s;
}

class SmtpTlsTest : public ::testing::Test {
 protected:
  // Keeps a proxy set in the environment out of the way of the loopback connections.
  SmtpTlsTest() { ::setenv("no_proxy", "127.0.0.1,localhost", 1); }
};

TEST_F(SmtpTlsTest, LoginGoesOverStartTlsWhenTheCertificateIsTrusted) {
  testing::SmtpSink sink(std::string("--starttls --auth manager@vestrant.test:") + kPassword);
  extras::SmtpServer server = Login(sink.Port());
  // Without the sink's certificate as CA file the handshake is refused, as the next test shows.
  server.ca_file = sink.CertFile();
  const extras::SmtpResult result = extras::SendMail(server, Message(), 15000);
  ASSERT_EQ(result.stage, extras::SmtpResult::Stage::kSent) << result.reason;
  ASSERT_TRUE(sink.WaitForMail(1));
  EXPECT_EQ(sink.MailFile(1, "tls"), "yes");
  EXPECT_EQ(sink.MailFile(1, "authenticated"), "yes");
  // The order matters: AUTH after STARTTLS means that the password went over the encrypted
  // channel.
  EXPECT_EQ(sink.Commands(), "STARTTLS\nAUTH\n");
}

TEST_F(SmtpTlsTest, AnUntrustedCertificateEndsTheSessionBeforeTheLogin) {
  // ca_file is left unset here, which is what makes the certificate unknown to the client.
  testing::SmtpSink sink(std::string("--starttls --auth manager@vestrant.test:") + kPassword);
  // Allowing a plain login does not let it go over a channel that failed.
  for (bool allow_plain : {false, true}) {
    SCOPED_TRACE(allow_plain);
    extras::SmtpServer server = Login(sink.Port());
    server.allow_plain_login = allow_plain;
    const extras::SmtpResult result = extras::SendMail(server, Message(), 15000);
    EXPECT_EQ(result.stage, extras::SmtpResult::Stage::kNoSecureChannel) << result.reason;
    // The reason text can end up in a box on the feedback page, so it must not carry the password.
    EXPECT_EQ(result.reason.find(kPassword), std::string::npos);
  }
  // One STARTTLS per round and no AUTH in either: the session ended at the handshake.
  EXPECT_EQ(sink.Commands(), "STARTTLS\nSTARTTLS\n");
  EXPECT_FALSE(sink.HasMail(1));
}

TEST_F(SmtpTlsTest, WithoutALoginStartTlsIsUsedWhenOfferedAndNotRequired) {
  testing::SmtpSink tls_sink("--starttls");
  extras::SmtpServer server;
  server.host = "127.0.0.1";
  server.port = tls_sink.Port();
  server.ca_file = tls_sink.CertFile();
  ASSERT_EQ(extras::SendMail(server, Message(), 15000).stage, extras::SmtpResult::Stage::kSent);
  ASSERT_TRUE(tls_sink.WaitForMail(1));
  EXPECT_EQ(tls_sink.MailFile(1, "tls"), "yes");

  // The same settings against a sink that offers no TLS: the mail goes unencrypted, since there is
  // no login and no encryption was chosen.
  testing::SmtpSink plain_sink;
  server.port = plain_sink.Port();
  ASSERT_EQ(extras::SendMail(server, Message(), 15000).stage, extras::SmtpResult::Stage::kSent);
  ASSERT_TRUE(plain_sink.WaitForMail(1));
  EXPECT_EQ(plain_sink.MailFile(1, "tls"), "no");
}

// The encryption chosen on the feedback page: TLS from the first byte on any
// port, or STARTTLS required without a login too. A server that cannot give
// it gets no mail.
TEST_F(SmtpTlsTest, ChosenEncryptionIsRequiredWhateverThePort) {
  testing::SmtpSink plain_sink;
  extras::SmtpServer server;
  server.host = "127.0.0.1";
  server.port = plain_sink.Port();
  server.tls = extras::SmtpTls::kStartTls;
  EXPECT_EQ(extras::SendMail(server, Message(), 15000).stage, extras::SmtpResult::Stage::kNoSecureChannel);
  server.tls = extras::SmtpTls::kImplicit;
  // The sink speaks plain SMTP from the first byte, so a TLS handshake cannot succeed; the result
  // counts as a missing secure channel and not as a failed connection.
  EXPECT_EQ(extras::SendMail(server, Message(), 15000).stage, extras::SmtpResult::Stage::kNoSecureChannel);
  // Not even the loopback plain-login allowance lets a login past a chosen STARTTLS.
  server = Login(plain_sink.Port());
  server.allow_plain_login = true;
  server.tls = extras::SmtpTls::kStartTls;
  EXPECT_EQ(extras::SendMail(server, Message(), 15000).stage, extras::SmtpResult::Stage::kNoSecureChannel);
  EXPECT_FALSE(plain_sink.HasMail(1));

  testing::SmtpSink tls_sink("--starttls");
  // Starts afresh, so the account, the password and the plain-login allowance from the step before
  // do not carry over.
  server = extras::SmtpServer{};
  server.host = "127.0.0.1";
  server.port = tls_sink.Port();
  server.ca_file = tls_sink.CertFile();
  server.tls = extras::SmtpTls::kStartTls;
  ASSERT_EQ(extras::SendMail(server, Message(), 15000).stage, extras::SmtpResult::Stage::kSent);
  ASSERT_TRUE(tls_sink.WaitForMail(1));
  EXPECT_EQ(tls_sink.MailFile(1, "tls"), "yes");
}

TEST_F(SmtpTlsTest, PlainLoginIsAllowedForLoopbackServersOnly) {
  struct Case {
    std::string host;
    bool allow;
    bool allowed;
  };
  const Case cases[] = {
      {"127.0.0.1", true, true},
      {"127.8.9.10", true, true},
      {"::1", true, true},
      {"localhost", true, true},
      {"LocalHost.", true, true},
      {"127.0.0.1", false, false},
      {"localhost", false, false},
      {"192.0.2.1", true, false},
      {"::ffff:192.0.2.1", true, false},
      {"2001:db8::1", true, false},
      {"no-such-host..invalid", true, false},
      {"", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host + (c.allow ? " allowed" : ""));
    extras::SmtpServer server = Login(25);
    server.host = c.host;
    server.allow_plain_login = c.allow;
    std::vector<std::string> addresses;
    EXPECT_EQ(extras::PlainLoginAllowed(server, addresses), c.allowed);
    // A refusal must leave no addresses behind for a caller to connect to; on success each address
    // listed has to be loopback.
    if (!c.allowed) {
      EXPECT_TRUE(addresses.empty());
    }
    for (const std::string& a : addresses) EXPECT_TRUE(a == "127.0.0.1" || a == "::1" || a.starts_with("127.")) << a;
  }
}

}  // namespace
}  // namespace vestrant
