// The feedback mail against a real SMTP server on 127.0.0.1 (aiosmtpd), and
// the ways the account's password may and may not be given.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "extras/feedback_mail.h"
#include "extras/loopback_http.h"
#include "extras/public_ip.h"
#include "extras/smtp_sink.h"
#include "platform/secret_env.h"
#include "support/fake_ui.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

constexpr const char* kPassword = "Ab12Cd34";

// Sends through the real mail code, with settings on disk and a fake UI. Members are built in
// declaration order, so the temporary folder exists before run_dir_ takes its path and settings_
// takes run_dir_.
class FeedbackSmtpTest : public ::testing::Test {
 protected:
  FeedbackSmtpTest() : run_dir_(dir_.Path()), settings_(run_dir_) {
    // A password already in the process environment, from the shell or an earlier test, would
    // change which login a test makes; the destructor clears it again for the next one.
    platform::ForgetSecretVariable("VESTRANT_SMTP_PASSWORD");
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    ui_.SetText(feedback::kMessageBox, "第一行\n第二行");
    ui_.SetText(feedback::kContactBox, "QQ 12345");
  }
  ~FeedbackSmtpTest() override { platform::ForgetSecretVariable("VESTRANT_SMTP_PASSWORD"); }

  void Set(std::string_view key, const std::string& value) {
    ASSERT_TRUE(settings_.WriteSetting(feedback::kSection, key, value));
  }
  // Sets what a send needs when there is no login. No account is written, so a test that wants one
  // adds kAccountKey itself.
  void PointAt(int port) {
    Set(feedback::kHostKey, "127.0.0.1");
    Set(feedback::kPortKey, std::to_string(port));
    Set(feedback::kSenderKey, "manager@vestrant.test");
    Set(feedback::kRecipientKey, "makers@vestrant.test");
  }
  // Keeps the system hooks for the address lookup and the SMTP session and replaces just the two
  // values that differ by machine and moment, so the body can be compared exactly. No poster is
  // passed, so the send is over when OnSend returns and the boxes can be read at once.
  void Send() {
    FeedbackMail::Hooks hooks = FeedbackMail::SystemHooks(settings_);
    hooks.local_time_text = [] { return std::string("2024-05-06 07:08:09"); };
    hooks.machine_name = [] { return std::string("test-pc"); };
    FeedbackMail mail(settings_, ui_, hooks);
    mail.OnSend();
  }
  // The newline at the end is not part of the password; the login below works with it, so the
  // reader has to drop it. chmod sets the mode exactly, whatever the umask made of it at creation.
  // Repeated calls rewrite the same path.
  std::string PasswordFile(mode_t mode) {
    const std::string path = secrets_.File("smtp-password");
    testing::WriteFile(path, std::string(kPassword) + "\n");
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    return path;
  }
  // The size check guards boxes[0]. It counts what has piled up since the last clear, so a test
  // that sends twice must empty ui_.boxes in between.
  void ExpectOnlyBox(const std::string& text, unsigned flags) {
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, text);
    EXPECT_EQ(ui_.boxes[0].flags, flags);
  }
  void ExpectPasswordNeverShown() {
    for (const auto& box : ui_.boxes) EXPECT_EQ(box.text.find(kPassword), std::string::npos) << box.text;
  }

  testing::TempDir dir_;
  testing::TempDir secrets_;
  RunDir run_dir_;
  Settings settings_;
  testing::FakeUi ui_;
};

const std::string kSent = "成功发送邮件到作者邮箱！\r\n - 非常感谢您的建议，真的非常的感谢！希望您能再多写一些。";
const std::string kConnectFailed = "链接发信服务器失败，请重试几次，否则请检查网络或防火墙设施！";

TEST_F(FeedbackSmtpTest, MailArrivesWithTheExactBodyLinesAndEncodedSubject) {
  testing::SmtpSink sink;
  testing::LoopbackHttp ip_page("200 OK", "<p>您的IP是：[198.51.100.23] 来自：测试</p>");
  ASSERT_TRUE(settings_.WriteSetting(publicip::kSection, publicip::kPageKey, ip_page.Url()));
  PointAt(sink.Port());
  Send();
  ExpectOnlyBox(kSent, mb::kIconInformation);
  ASSERT_TRUE(sink.WaitForMail(1));
  EXPECT_EQ(sink.MailFile(1, "body.bin"),
            " - 正文：\r\n第一行\r\n第二行\r\n\r\n - 联系方式：QQ 12345\r\n - 发送时间：2024-05-06 07:08:09"
            "\r\n - ip地址：198.51.100.23\r\n - PC-号：test-pc");
  EXPECT_EQ(sink.MailFile(1, "subject"), "Vestrant5.4的反馈邮箱。");
  EXPECT_EQ(sink.MailFile(1, "content_type"), "text/plain;utf-8");
  EXPECT_EQ(sink.MailFile(1, "from"), "manager@vestrant.test");
  EXPECT_EQ(sink.MailFile(1, "to"), "makers@vestrant.test");
  EXPECT_EQ(sink.MailFile(1, "authenticated"), "no");
  EXPECT_EQ(ui_.Text(feedback::kMessageBox), "第一行\n第二行");
}

TEST_F(FeedbackSmtpTest, PlaceholderInEitherBoxSendsNothing) {
  testing::SmtpSink sink;
  PointAt(sink.Port());
  // Two placeholders for the message, one for the contact, and an empty message. The other box is
  // filled in each time, so one bad box is enough to stop the mail.
  const std::pair<std::string, std::string> forms[] = {
      {"<尽量多写一些，这样可以方便表达。>", "QQ 12345"},
      {"<写一些内容吧QAQ>", "QQ 12345"},
      {"有内容", "<用此联系方式方便联系您>"},
      {"", "QQ 12345"},
  };
  for (const auto& [message, contact] : forms) {
    ui_.SetText(feedback::kMessageBox, message);
    ui_.SetText(feedback::kContactBox, contact);
    Send();
  }
  EXPECT_EQ(ui_.notices.size(), 4u);
  EXPECT_TRUE(ui_.boxes.empty());
  // The form check comes before the session: the server is not even connected to.
  EXPECT_EQ(sink.Connections(), 0);
  EXPECT_FALSE(sink.HasMail(1));
}

TEST_F(FeedbackSmtpTest, ClosedPortGivesTheConnectFailure) {
  int closed_port;
  {
    // Borrows a port number from a listening server and lets the block end it, so the send meets a
    // port that was just given up.
    testing::LoopbackHttp gone("200 OK", "");
    closed_port = gone.Port();
  }
  PointAt(closed_port);
  Send();
  ExpectOnlyBox(kConnectFailed, mb::kIconError);
  EXPECT_EQ(ui_.Text(feedback::kContactBox), "QQ 12345");
}

TEST_F(FeedbackSmtpTest, RejectedRecipientGivesTheServersReason) {
  testing::SmtpSink sink("--reject makers@vestrant.test");
  PointAt(sink.Port());
  Send();
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_EQ(ui_.boxes[0].flags, mb::kIconError);
  EXPECT_TRUE(ui_.boxes[0].text.starts_with("发送失败！原因：\r\n")) << ui_.boxes[0].text;
  EXPECT_NE(ui_.boxes[0].text.find("550 5.1.1 <makers@vestrant.test>: Recipient address rejected"), std::string::npos)
      << ui_.boxes[0].text;
  EXPECT_FALSE(sink.HasMail(1));
}

TEST_F(FeedbackSmtpTest, LogsInWithThePasswordFromTheEnvironmentOrAPrivateFile) {
  testing::SmtpSink sink(std::string("--auth manager@vestrant.test:") + kPassword);
  PointAt(sink.Port());
  Set(feedback::kAccountKey, "manager@vestrant.test");
  Set(feedback::kAllowPlainLoginKey, "T");  // the test server has no TLS

  ::setenv("VESTRANT_SMTP_PASSWORD", kPassword, 1);
  Send();
  ExpectOnlyBox(kSent, mb::kIconInformation);
  ASSERT_TRUE(sink.WaitForMail(1));
  EXPECT_EQ(sink.MailFile(1, "authenticated"), "yes");

  // With the variable gone, the 0600 file is the one source left, so the second mail proves that
  // it was read.
  platform::ForgetSecretVariable("VESTRANT_SMTP_PASSWORD");
  Set(feedback::kPasswordFileKey, PasswordFile(0600));
  ui_.boxes.clear();
  Send();
  ExpectOnlyBox(kSent, mb::kIconInformation);
  ASSERT_TRUE(sink.WaitForMail(2));
  EXPECT_EQ(sink.MailFile(2, "authenticated"), "yes");

  // A refused login is a failed connection.
  ::setenv("VESTRANT_SMTP_PASSWORD", "Wrong999", 1);
  ui_.boxes.clear();
  Send();
  // The file with the right password is still set here. The refusal therefore also shows that the
  // variable is taken before the file, with no second try from the file.
  ExpectOnlyBox(kConnectFailed, mb::kIconError);
  EXPECT_FALSE(sink.HasMail(3));
  ExpectPasswordNeverShown();
  // What the settings hold is the path of the password file; the password itself must not be
  // copied there.
  EXPECT_EQ(testing::ReadFile(settings_.FilePath()).find(kPassword), std::string::npos);
}

// A server without TLS never sees the login: unless AllowPlainLogin is
// exactly "T" (and the server is on loopback) the mail is not sent at all.
TEST_F(FeedbackSmtpTest, ServerWithoutTlsGetsNoLoginUnlessPlainLoginIsAllowedOnLoopback) {
  testing::SmtpSink sink(std::string("--auth manager@vestrant.test:") + kPassword);
  PointAt(sink.Port());
  Set(feedback::kAccountKey, "manager@vestrant.test");
  ::setenv("VESTRANT_SMTP_PASSWORD", kPassword, 1);
  // Empty, lower case and the whole word count as no, just like F; the comparison takes nothing
  // but the one capital letter.
  for (const char* flag : {"", "F", "t", "Y", "TRUE"}) {
    SCOPED_TRACE(flag);
    Set(feedback::kAllowPlainLoginKey, flag);
    ui_.boxes.clear();
    Send();
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].flags, mb::kIconError);
    EXPECT_TRUE(ui_.boxes[0].text.starts_with(feedback::kNoSecureChannelText)) << ui_.boxes[0].text;
  }
  // Commands() gathers over the five rounds, so an AUTH in one of them would show here.
  EXPECT_EQ(sink.Commands(), "") << "no AUTH, and no STARTTLS the server never offered";
  EXPECT_FALSE(sink.HasMail(1));
  EXPECT_GT(sink.Connections(), 0) << "it was asked, and said it has no TLS";

  // Allowed, and the server's name is "localhost": loopback without asking a resolver.
  Set(feedback::kAllowPlainLoginKey, "T");
  Set(feedback::kHostKey, "localhost");
  ui_.boxes.clear();
  Send();
  ExpectOnlyBox(kSent, mb::kIconInformation);
  ASSERT_TRUE(sink.WaitForMail(1));
  EXPECT_EQ(sink.MailFile(1, "authenticated"), "yes");
  EXPECT_EQ(sink.Commands(), "AUTH\n");
  ExpectPasswordNeverShown();
}

TEST_F(FeedbackSmtpTest, PasswordFileOthersCanReadIsRefusedBeforeConnecting) {
  testing::SmtpSink sink(std::string("--auth manager@vestrant.test:") + kPassword);
  PointAt(sink.Port());
  Set(feedback::kAccountKey, "manager@vestrant.test");
  // 0644 lets group and others read, 0640 the group, 0604 the others; 0620 lets the group write
  // but not read, and is refused too. The trace prints the mode in decimal: 0644 shows as 420.
  for (mode_t mode : {0644, 0640, 0604, 0620}) {
    SCOPED_TRACE(mode);
    ui_.boxes.clear();
    Set(feedback::kPasswordFileKey, PasswordFile(mode));
    Send();
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_NE(ui_.boxes[0].text.find("其他用户也能读取或修改，已拒绝使用"), std::string::npos) << ui_.boxes[0].text;
  }
  // No password at all, or a file that is not there.
  Set(feedback::kPasswordFileKey, "");
  ui_.boxes.clear();
  Send();
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_NE(ui_.boxes[0].text.find("VESTRANT_SMTP_PASSWORD"), std::string::npos) << ui_.boxes[0].text;
  Set(feedback::kPasswordFileKey, secrets_.File("missing"));
  ui_.boxes.clear();
  Send();
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_NE(ui_.boxes[0].text.find("无法读取密码文件"), std::string::npos) << ui_.boxes[0].text;

  // Holds for the six sends together: the password is sought, and its absence reported, before a
  // connection is opened.
  EXPECT_EQ(sink.Connections(), 0);
  ExpectPasswordNeverShown();
}

}  // namespace
}  // namespace vestrant
