#pragma once
// The feedback page: checks the form and sends its text by mail through the
// account configured in vestrant.cfg.
#include <functional>
#include <memory>
#include <atomic>
#include <string>
#include <string_view>

#include "base/guarded_poster.h"
#include "base/poster.h"
#include "base/ui.h"
#include "base/worker_set.h"
#include "config/settings.h"
#include "extras/smtp_mail.h"
#include "platform/secret_env.h"

namespace vestrant {

namespace feedback {
inline constexpr ControlId kMessageBox{"邮件框"};
inline constexpr ControlId kContactBox{"联系方式"};
inline constexpr ControlId kSendButton{"发送邮件按钮"};

inline constexpr std::string_view kMessagePlaceholder = "<尽量多写一些，这样可以方便表达。>";
inline constexpr std::string_view kMessagePlaceholder2 = "<写一些内容吧QAQ>";
inline constexpr std::string_view kContactPlaceholder = "<用此联系方式方便联系您>";

inline constexpr std::string_view kIncompleteNotice = "亲！请将内容写完哦,您有一些东东没有填写啦！";
inline constexpr std::string_view kConnectFailedText = "链接发信服务器失败，请重试几次，否则请检查网络或防火墙设施！";
inline constexpr std::string_view kSentText =
    "成功发送邮件到作者邮箱！\r\n - 非常感谢您的建议，真的非常的感谢！希望您能再多写一些。";
inline constexpr std::string_view kSendFailedPrefix = "发送失败！原因：\r\n";
inline constexpr std::string_view kNoSecureChannelText =
    "无法与发信服务器建立加密连接（TLS），邮件没有发送，账号密码也没有发出。\r\n"
    "请使用支持 STARTTLS 或 465 端口加密连接的发信服务器。\r\n原因：";
inline constexpr std::string_view kSendingCaption = "正在发送……";
inline constexpr std::string_view kSendCaption = "发送邮件";
inline constexpr std::string_view kStillSendingNotice = "邮件正在发送，请稍候。";
inline constexpr std::string_view kSubject = "Vestrant5.4的反馈邮箱。";

// Where the mail account is kept in vestrant.cfg (config/settings.h). Nothing
// is built in; the password is never kept there.
inline constexpr std::string_view kSection = cfg::kMail;
inline constexpr std::string_view kHostKey = setting::kMailHost.key;
inline constexpr std::string_view kPortKey = setting::kMailPort.key;
inline constexpr std::string_view kAccountKey = setting::kMailAccount.key;
inline constexpr std::string_view kSenderKey = setting::kMailSender.key;
inline constexpr std::string_view kRecipientKey = setting::kMailRecipient.key;
inline constexpr std::string_view kPasswordFileKey = setting::kMailPasswordFile.key;
inline constexpr std::string_view kPasswordVariable = platform::kSmtpPasswordVariable;
// "T": a login without TLS is allowed to a server on this machine's loopback
// address (and to no other).
inline constexpr std::string_view kAllowPlainLoginKey = setting::kMailAllowPlainLogin.key;
inline constexpr std::string_view kEncryptionKey = setting::kMailEncryption.key;

// The account boxes of the page, saved as they are edited.
inline constexpr ControlId kHostBox{"发信服务器"};
inline constexpr ControlId kPortBox{"发信端口"};
inline constexpr ControlId kAccountBox{"发信账号"};
inline constexpr ControlId kEncryptionBox{"加密方式"};
inline constexpr int kDefaultPort = 25;

// Whether the two boxes are filled in: not empty and not a placeholder.
bool FormComplete(const std::string& message, const std::string& contact);

// The mail body, in the system code page.
std::string BuildBody(const std::string& message, const std::string& contact, const std::string& time,
                      const std::string& ip, const std::string& machine);
}  // namespace feedback

class FeedbackMail {
 public:
  // What the send needs from the world; the real ones by default.
  struct Hooks {
    std::function<std::string()> public_ip;
    std::function<std::string()> local_time_text;
    std::function<std::string()> machine_name;
    std::function<extras::SmtpResult(const extras::SmtpServer&, const extras::MailMessage&)> send;
  };
  static Hooks SystemHooks(const Settings& settings);

  // With a poster, the public-IP lookup and the send run on a worker thread
  // and their outcome is posted back; without one they run inline (tests).
  FeedbackMail(Settings& settings, Ui& ui, Hooks hooks, Poster* poster = nullptr);
  FeedbackMail(Settings& settings, Ui& ui, Poster* poster = nullptr)
      : FeedbackMail(settings, ui, SystemHooks(settings), poster) {}
  ~FeedbackMail();
  FeedbackMail(const FeedbackMail&) = delete;
  FeedbackMail& operator=(const FeedbackMail&) = delete;

  // "发送邮件按钮" clicked. The window stays usable while the mail goes out;
  // the button shows that it is sending and a second click is refused.
  void OnSend();
  bool Sending() const { return sending_; }

  // The account boxes as the settings file has them (the window is made).
  void ShowAccount();
  // An account box changed by the user ("发信服务器", "发信端口",
  // "发信账号"): saved at once, blanks around it dropped; checked at the send.
  void OnAccountEdited(ControlId box, const std::string& text);
  // "加密方式" chosen (the order of kMailTlsChoices).
  void OnEncryptionChosen(int index);

 private:
  // The account from the settings; false, with the reason shown, when it is
  // incomplete or unusable.
  bool ReadServer(extras::SmtpServer& server, std::string& sender, std::string& recipient);
  bool ReadPassword(std::string& password);
  void ShowError(const std::string& text);
  void SaveSetting(const SettingKey& key, std::string_view value);
  // The steps of a send: after the lookup, after the network.
  void SendWithAddress(const std::string& ip);
  void Report(const extras::SmtpResult& result);
  void Finish();
  // Runs `job` away from the GUI thread, then `then(result)` back on it.
  template <typename Job, typename Then>
  void InBackground(Job job, Then then);

  Settings& settings_;
  Ui& ui_;
  Hooks hooks_;
  Poster* poster_;
  bool sending_ = false;
  // Revoked as the object goes: a result that comes back later is dropped.
  GuardedPoster guarded_{poster_};
  WorkerSet workers_;  // last: joined first
};

}  // namespace vestrant
