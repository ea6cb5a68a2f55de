/*
 * Checks the feedback mail from form to send without a network. The form check and the body text
 * are called directly; the rest goes through FeedbackMail with fake hooks that count address
 * lookups, record the server and message handed to the send, and return a result the test picks.
 * The address is looked up even for an incomplete form, while the send hook is reached once form
 * and settings have passed, so a recorded server means that both were accepted. Settings are real
 * ones in a temporary folder and must be written before OnSend.
 */
#include "extras/feedback_mail.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/fake_ui.h"
#include "support/inline_poster.h"
#include "support/temp_dir.h"

namespace vestrant {
namespace {

using testing::FakeUi;

TEST(FeedbackFormTest, PlaceholdersAndEmptyTextCountAsNotFilledIn) {
  struct Case {
    std::string message, contact;
    bool complete;
  };
  // The message is not trimmed before it is compared: one blank after the placeholder makes it a
  // filled-in message, just as one blank alone is a contact.
  const Case cases[] = {
      {"建议", "QQ 1", true},
      {"建议", " ", true},  // a single blank is a contact
      {"", "QQ 1", false},
      {"建议", "", false},
      {"<尽量多写一些，这样可以方便表达。>", "QQ 1", false},
      {"<写一些内容吧QAQ>", "QQ 1", false},
      {"建议", "<用此联系方式方便联系您>", false},
      {"<尽量多写一些，这样可以方便表达。> ", "QQ 1", true},  // only the exact placeholder
  };
  for (const Case& c : cases) {
    EXPECT_EQ(feedback::FormComplete(c.message, c.contact), c.complete) << c.message << "|" << c.contact;
  }
}

// An empty address leaves the label with nothing after it instead of dropping the line, so the
// five-part layout stays the same.
TEST(FeedbackFormTest, BodyKeepsItsLabelsWhenTheAddressIsUnknown) {
  EXPECT_EQ(
      feedback::BuildBody("正文", "电话", "2024-01-02 03:04:05", "", "PC1"),
      " - 正文：\r\n正文\r\n\r\n - 联系方式：电话\r\n - 发送时间：2024-01-02 03:04:05\r\n - ip地址：\r\n - PC-号：PC1");
}

class FeedbackMailTest : public ::testing::Test {
 protected:
  FeedbackMailTest() : run_dir_(dir_.Path()), settings_(run_dir_) {
    ui_.SetText(feedback::kMessageBox, "很好用");
    ui_.SetText(feedback::kContactBox, "QQ 10001");
  }

  // The lambdas hold this, so what a FeedbackMail does lands in the fixture, even where a new one
  // is made per case. result_ is read when the hook runs, so a test may change it between sends;
  // the fixture has to outlive the mail object.
  FeedbackMail::Hooks Fakes() {
    return FeedbackMail::Hooks{
        .public_ip =
            [this] {
              ++ip_lookups_;
              return ip_;
            },
        .local_time_text = [] { return std::string("2024-05-06 07:08:09"); },
        .machine_name = [] { return std::string("TEST-PC"); },
        .send =
            [this](const extras::SmtpServer& server, const extras::MailMessage& message) {
              servers_.push_back(server);
              messages_.push_back(message);
              return result_;
            },
    };
  }
  void Set(std::string_view key, const std::string& value) {
    ASSERT_TRUE(settings_.WriteSetting(feedback::kSection, key, value));
  }
  // Leaves the port and the login account unset, which is what gives port 25 and an empty account
  // in the success test below.
  void SetAccount() {
    Set(feedback::kHostKey, "127.0.0.1");
    Set(feedback::kSenderKey, "manager@vestrant.test");
    Set(feedback::kRecipientKey, "makers@vestrant.test");
  }

  testing::TempDir dir_;
  RunDir run_dir_;
  Settings settings_;
  FakeUi ui_;
  std::string ip_ = "203.0.113.5";
  int ip_lookups_ = 0;
  extras::SmtpResult result_{extras::SmtpResult::Stage::kSent, ""};
  std::vector<extras::SmtpServer> servers_;
  std::vector<extras::MailMessage> messages_;
};

TEST_F(FeedbackMailTest, IncompleteFormShowsTheNoticeAfterTheLookupAndSendsNothing) {
  SetAccount();
  ui_.SetText(feedback::kContactBox, "<用此联系方式方便联系您>");
  FeedbackMail mail(settings_, ui_, Fakes());
  mail.OnSend();
  // The lookup runs before the form is judged, so an incomplete form still costs one.
  EXPECT_EQ(ip_lookups_, 1);
  EXPECT_EQ(ui_.notices, std::vector<std::string>{"亲！请将内容写完哦,您有一些东东没有填写啦！"});
  EXPECT_TRUE(servers_.empty());
  EXPECT_TRUE(ui_.boxes.empty());
}

TEST_F(FeedbackMailTest, SendsSubjectBodyAndAddressesAndReportsSuccess) {
  SetAccount();
  FeedbackMail mail(settings_, ui_, Fakes());
  mail.OnSend();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(servers_[0].host, "127.0.0.1");
  EXPECT_EQ(servers_[0].port, 25);
  EXPECT_EQ(servers_[0].account, "");
  EXPECT_EQ(messages_[0].from, "manager@vestrant.test");
  EXPECT_EQ(messages_[0].to, "makers@vestrant.test");
  EXPECT_EQ(messages_[0].subject, "Vestrant5.4的反馈邮箱。");
  EXPECT_EQ(messages_[0].body,
            feedback::BuildBody("很好用", "QQ 10001", "2024-05-06 07:08:09", "203.0.113.5", "TEST-PC"));
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_EQ(ui_.boxes[0].text, "成功发送邮件到作者邮箱！\r\n - 非常感谢您的建议，真的非常的感谢！希望您能再多写一些。");
  EXPECT_EQ(ui_.boxes[0].flags, mb::kIconInformation);
  EXPECT_EQ(ui_.Text(feedback::kMessageBox), "很好用");
}

TEST_F(FeedbackMailTest, SendingRunsAwayFromTheWindowAndCannotStartTwice) {
  SetAccount();
  // With a poster the send leaves this thread, and its ending comes back through the queue. Until
  // Drain runs that, Sending() stays true and the button stays off, so the second click below
  // meets a send in progress.
  testing::QueuePoster poster;
  FeedbackMail mail(settings_, ui_, Fakes(), &poster);
  mail.OnSend();
  EXPECT_TRUE(mail.Sending());
  EXPECT_FALSE(ui_.IsEnabled(feedback::kSendButton));
  EXPECT_EQ(ui_.Text(feedback::kSendButton), "正在发送……");
  mail.OnSend();
  EXPECT_EQ(ui_.notices, std::vector<std::string>{"邮件正在发送，请稍候。"});
  // A bound on the wait, so that a send that does not end fails the test instead of hanging it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (mail.Sending() && std::chrono::steady_clock::now() < deadline) {
    poster.Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FALSE(mail.Sending());
  // messages_ is read after Sending() has turned false, when the hook is done writing to it.
  EXPECT_EQ(messages_.size(), 1u) << "one mail for two clicks";
  EXPECT_EQ(ip_lookups_, 1);
  EXPECT_TRUE(ui_.IsEnabled(feedback::kSendButton));
  EXPECT_EQ(ui_.Text(feedback::kSendButton), "发送邮件");
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_EQ(ui_.boxes[0].flags, 0x40u);
}

TEST_F(FeedbackMailTest, FailuresShowTheirBoxesAndKeepTheForm) {
  SetAccount();
  struct Case {
    extras::SmtpResult result;
    std::string text;
  };
  // What becomes of the reason differs: a failed connection drops it, a failed send puts it on the
  // line after the heading, and a missing secure channel puts it at the end of fixed advice.
  const Case cases[] = {
      {{extras::SmtpResult::Stage::kConnectFailed, "Couldn't connect to server"},
       "链接发信服务器失败，请重试几次，否则请检查网络或防火墙设施！"},
      {{extras::SmtpResult::Stage::kSendFailed, "550 5.1.1 no such user"},
       "发送失败！原因：\r\n550 5.1.1 no such user"},
      {{extras::SmtpResult::Stage::kNoSecureChannel, "STARTTLS not supported."},
       "无法与发信服务器建立加密连接（TLS），邮件没有发送，账号密码也没有发出。\r\n"
       "请使用支持 STARTTLS 或 465 端口加密连接的发信服务器。\r\n原因：STARTTLS not supported."},
  };
  for (const Case& c : cases) {
    ui_.boxes.clear();
    result_ = c.result;
    FeedbackMail mail(settings_, ui_, Fakes());
    mail.OnSend();
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, c.text);
    EXPECT_EQ(ui_.boxes[0].flags, mb::kIconError);
    EXPECT_EQ(ui_.Text(feedback::kMessageBox), "很好用");
    EXPECT_EQ(ui_.Text(feedback::kContactBox), "QQ 10001");
  }
}

TEST_F(FeedbackMailTest, MissingOrUnusableSettingsAreNamedAndNothingIsSent) {
  struct Case {
    std::string host, port, sender, recipient;
    std::string says;
  };
  // Each row spoils one setting and keeps the others valid, so the text can be traced to that one;
  // an empty port is valid and means the default. 0 is below the port range, 70000 is above 65535,
  // and 25x has a letter after the number. Of the two bad addresses one carries a > and a tab, the
  // other has no @.
  const Case cases[] = {
      {"", "", "a@b.test", "c@d.test", "没有设置发信服务器"},
      {"127.0.0.1", "", "", "c@d.test", "没有设置发件人"},
      {"127.0.0.1", "", "a@b.test", "", "没有设置收件人"},
      {"127.0.0.1", "0", "a@b.test", "c@d.test", "端口无效"},
      {"127.0.0.1", "25x", "a@b.test", "c@d.test", "端口无效"},
      {"127.0.0.1", "70000", "a@b.test", "c@d.test", "端口无效"},
      {"mail.test/evil", "", "a@b.test", "c@d.test", "发信服务器的名称无效"},
      {"127.0.0.1", "", "a@b.test", "c@d.test>\tRCPT", "邮件地址无效"},
      {"127.0.0.1", "", "not-an-address", "c@d.test", "邮件地址无效"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says + " " + c.host + " " + c.port);
    ui_.boxes.clear();
    Set(feedback::kHostKey, c.host);
    Set(feedback::kPortKey, c.port);
    Set(feedback::kSenderKey, c.sender);
    Set(feedback::kRecipientKey, c.recipient);
    FeedbackMail mail(settings_, ui_, Fakes());
    mail.OnSend();
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_NE(ui_.boxes[0].text.find(c.says), std::string::npos) << ui_.boxes[0].text;
    EXPECT_EQ(ui_.boxes[0].flags, mb::kIconError);
  }
  EXPECT_TRUE(servers_.empty());
}

TEST_F(FeedbackMailTest, PortSettingIsUsed) {
  SetAccount();
  Set(feedback::kPortKey, "2525");
  FeedbackMail mail(settings_, ui_, Fakes());
  mail.OnSend();
  ASSERT_EQ(servers_.size(), 1u);
  EXPECT_EQ(servers_[0].port, 2525);
}

TEST_F(FeedbackMailTest, PlainLoginIsAllowedOnlyByExactlyT) {
  SetAccount();
  // The first entry spells out std::pair because the element type of the list cannot be deduced
  // from bare braces.
  for (const auto& [value, allowed] : {std::pair{"T", true}, {"F", false}, {"t", false}, {"", false}}) {
    Set(feedback::kAllowPlainLoginKey, value);
    FeedbackMail mail(settings_, ui_, Fakes());
    mail.OnSend();
    ASSERT_FALSE(servers_.empty());
    EXPECT_EQ(servers_.back().allow_plain_login, allowed) << value;
  }
}

// The page's account boxes: filled from the file, saved as edited (blanks
// dropped), and what the send then uses; the encryption box both ways.
TEST_F(FeedbackMailTest, AccountBoxesRoundTripThroughTheFileAndReachTheSend) {
  Set(feedback::kHostKey, "127.0.0.1");
  Set(feedback::kPortKey, "2525");
  Set(setting::kMailEncryption.key, "STARTTLS");
  Set(feedback::kRecipientKey, "makers@vestrant.test");
  FeedbackMail mail(settings_, ui_, Fakes());
  mail.ShowAccount();
  EXPECT_EQ(ui_.Text(feedback::kHostBox), "127.0.0.1");
  EXPECT_EQ(ui_.Text(feedback::kPortBox), "2525");
  EXPECT_EQ(ui_.Text(feedback::kAccountBox), "");
  EXPECT_EQ(ui_.CurrentIndex(feedback::kEncryptionBox), 2);

  mail.OnAccountEdited(feedback::kHostBox, " 127.0.0.2 ");
  mail.OnAccountEdited(feedback::kPortBox, "587");
  mail.OnAccountEdited(feedback::kAccountBox, "manager@vestrant.test");
  EXPECT_EQ(settings_.ReadSetting(feedback::kSection, feedback::kHostKey), "127.0.0.2");
  EXPECT_EQ(settings_.ReadSetting(feedback::kSection, feedback::kAccountKey), "manager@vestrant.test");
  // Sent without a login: no password to find.
  mail.OnAccountEdited(feedback::kAccountBox, "");
  // Reading with a fallback tells an empty value from a missing one: clearing the box stores an
  // empty value and does not leave the key out.
  EXPECT_EQ(settings_.ReadSetting(feedback::kSection, feedback::kAccountKey, "<none>"), "");
  // Written straight to the settings, because a send without a sender is refused.
  Set(feedback::kSenderKey, "manager@vestrant.test");

  // Ties the three forms of a choice together: the box index, the word stored, and the mode handed
  // to the send. For example index 1 stores SSL and gives kImplicit, although the port is 587
  // throughout.
  const struct {
    int index;
    std::string_view stored;
    extras::SmtpTls tls;
  } choices[] = {{0, "auto", extras::SmtpTls::kByPort},
                 {1, "SSL", extras::SmtpTls::kImplicit},
                 {2, "STARTTLS", extras::SmtpTls::kStartTls}};
  for (const auto& c : choices) {
    mail.OnEncryptionChosen(c.index);
    EXPECT_EQ(settings_.ReadSetting(feedback::kSection, setting::kMailEncryption.key), c.stored);
    mail.OnSend();
    ASSERT_FALSE(servers_.empty()) << (ui_.boxes.empty() ? "" : ui_.boxes.back().text);
    EXPECT_EQ(servers_.back().host, "127.0.0.2");
    EXPECT_EQ(servers_.back().port, 587);
    EXPECT_EQ(servers_.back().tls, c.tls) << c.stored;
  }
  // A value the box does not know shows as 自动.
  Set(setting::kMailEncryption.key, "tls1.3");
  mail.ShowAccount();
  // The first ShowAccount had set index 2, so 0 is a fresh answer and not a leftover.
  EXPECT_EQ(ui_.CurrentIndex(feedback::kEncryptionBox), 0);
}

}  // namespace
}  // namespace vestrant
