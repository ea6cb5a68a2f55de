#include "extras/feedback_mail.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "base/bytes.h"
#include "extras/public_ip.h"
#include "platform/fs.h"
#include "platform/local_system.h"

namespace vestrant {

namespace feedback {

bool FormComplete(const std::string& message, const std::string& contact) {
  if (message.empty() || message == kMessagePlaceholder || message == kMessagePlaceholder2) return false;
  if (contact.empty() || contact == kContactPlaceholder) return false;
  return true;
}

std::string BuildBody(const std::string& message, const std::string& contact, const std::string& time,
                      const std::string& ip, const std::string& machine) {
  return " - 正文：\r\n" + message + "\r\n\r\n - 联系方式：" + contact + "\r\n - 发送时间：" + time +
         "\r\n - ip地址：" + ip + "\r\n - PC-号：" + machine;
}

}  // namespace feedback

namespace {

constexpr std::string_view kWhere = "请在 vestrant.cfg 的 [VestrantMail] 节中填写 ";

bool IsHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_' || c == ':';
}

bool IsUsableHost(std::string_view host) {
  if (host.empty()) return false;
  for (char c : host) {
    if (!IsHostChar(c)) return false;
  }
  return true;
}

// An address goes into the SMTP dialogue and the headers as it is: nothing
// that could end or split a command or a header.
bool IsUsableAddress(std::string_view address) {
  if (address.empty() || address.find('@') == std::string_view::npos) return false;
  for (char c : address) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x21 || u == 0x7f || c == '<' || c == '>' || c == ',' || c == ';' || c == '"') return false;
  }
  return true;
}

std::string LocalTimeText() {
  std::time_t now = std::time(nullptr);
  char text[64] = {};
  if (const std::tm* local = std::localtime(&now)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local);
  return text;
}

}  // namespace

FeedbackMail::Hooks FeedbackMail::SystemHooks(const Settings& settings) {
  return Hooks{
      .public_ip = [&settings] { return LookUpPublicIp(settings); },
      .local_time_text = [] { return LocalTimeText(); },
      .machine_name = [] { return platform::MachineName(); },
      .send = [](const extras::SmtpServer& server,
                 const extras::MailMessage& message) { return extras::SendMail(server, message); },
  };
}

FeedbackMail::FeedbackMail(Settings& settings, Ui& ui, Hooks hooks, Poster* poster)
    : settings_(settings), ui_(ui), hooks_(std::move(hooks)), poster_(poster) {}

void FeedbackMail::ShowError(const std::string& text) { ui_.MessageBox(text, "", mb::kIconError); }

void FeedbackMail::ShowAccount() {
  ui_.SetText(feedback::kHostBox, settings_.Read(setting::kMailHost));
  ui_.SetText(feedback::kPortBox, settings_.Read(setting::kMailPort));
  ui_.SetText(feedback::kAccountBox, settings_.Read(setting::kMailAccount));
  ui_.SetCurrentIndex(feedback::kEncryptionBox, MailTlsChoiceIndex(settings_.Read(setting::kMailEncryption)));
}

void FeedbackMail::SaveSetting(const SettingKey& key, std::string_view value) {
  if (settings_.Read(key, "\n") == value) return;
  if (!settings_.Write(key, value)) ShowError("无法保存发信设置，请确认 vestrant.cfg 是否被占用。");
}

void FeedbackMail::OnAccountEdited(ControlId box, const std::string& text) {
  const SettingKey* key = box == feedback::kHostBox      ? &setting::kMailHost
                          : box == feedback::kPortBox    ? &setting::kMailPort
                          : box == feedback::kAccountBox ? &setting::kMailAccount
                                                         : nullptr;
  if (key) SaveSetting(*key, TrimBlanks(text));
}

void FeedbackMail::OnEncryptionChosen(int index) { SaveSetting(setting::kMailEncryption, MailTlsChoiceValue(index)); }

bool FeedbackMail::ReadPassword(std::string& password) {
  // Taken out of the environment at start, so no child inherits it.
  if (std::string from_env = platform::SecretVariable(feedback::kPasswordVariable); !from_env.empty()) {
    password = std::move(from_env);
    return true;
  }
  const std::string file(TrimBlanks(settings_.ReadSetting(feedback::kSection, feedback::kPasswordFileKey)));
  if (file.empty()) {
    ShowError("没有找到发信账号的密码：请设置环境变量 " + std::string(feedback::kPasswordVariable) + "，或" +
              std::string(kWhere) + "PasswordFile（一个只有您自己能读取的密码文件）。");
    return false;
  }
  switch (platform::CheckSecretFile(file)) {
    case platform::SecretFileState::kMissing:
      ShowError("无法读取密码文件：" + file);
      return false;
    case platform::SecretFileState::kOpenToOthers:
      ShowError("密码文件 " + file +
                " 其他用户也能读取或修改，已拒绝使用。请把它改为只有您自己能读写（例如 chmod 600）。");
      return false;
    case platform::SecretFileState::kPrivate:
      break;
  }
  std::string content;
  if (!platform::ReadWholeFile(file, content)) {
    ShowError("无法读取密码文件：" + file);
    return false;
  }
  while (!content.empty() && (content.back() == '\n' || content.back() == '\r')) content.pop_back();
  if (content.empty() || content.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    ShowError("密码文件 " + file + " 的内容不是一行密码。");
    return false;
  }
  password = std::move(content);
  return true;
}

bool FeedbackMail::ReadServer(extras::SmtpServer& server, std::string& sender, std::string& recipient) {
  auto read = [this](std::string_view key) {
    return std::string(TrimBlanks(settings_.ReadSetting(feedback::kSection, key)));
  };
  server.host = read(feedback::kHostKey);
  if (server.host.empty()) {
    ShowError(
        "没有设置发信服务器，邮件无法发送。请在本页下方填写发信服务器（或在 vestrant.cfg 的 [VestrantMail] 节中填写 "
        "Host，以及 Port、Account、Sender、Recipient）。");
    return false;
  }
  if (!IsUsableHost(server.host)) {
    ShowError("发信服务器的名称无效：" + server.host);
    return false;
  }
  const std::string port = read(feedback::kPortKey);
  server.port = feedback::kDefaultPort;
  if (!port.empty()) {
    const long long value = ToInt(port);
    if (value < 1 || value > 65535 || std::to_string(value) != port) {
      ShowError("发信服务器的端口无效：" + port + "（应为 1 到 65535 之间的数字）。");
      return false;
    }
    server.port = static_cast<int>(value);
  }
  server.account = read(feedback::kAccountKey);
  server.allow_plain_login = read(feedback::kAllowPlainLoginKey) == "T";
  const std::string tls = settings_.Read(setting::kMailEncryption);
  server.tls = tls == cfg::kMailTlsImplicit   ? extras::SmtpTls::kImplicit
               : tls == cfg::kMailTlsStartTls ? extras::SmtpTls::kStartTls
                                              : extras::SmtpTls::kByPort;
  sender = read(feedback::kSenderKey);
  if (sender.empty()) sender = server.account;  // the account is also the sender's address
  recipient = read(feedback::kRecipientKey);
  if (sender.empty()) {
    ShowError("没有设置发件人，邮件无法发送。" + std::string(kWhere) + "Sender 或 Account。");
    return false;
  }
  if (recipient.empty()) {
    ShowError("没有设置收件人，邮件无法发送。" + std::string(kWhere) + "Recipient。");
    return false;
  }
  for (const std::string* address : {&sender, &recipient}) {
    if (!IsUsableAddress(*address)) {
      ShowError("邮件地址无效：" + *address);
      return false;
    }
  }
  if (!server.account.empty() && !ReadPassword(server.password)) return false;
  return true;
}

FeedbackMail::~FeedbackMail() { guarded_.Revoke(); }

template <typename Job, typename Then>
void FeedbackMail::InBackground(Job job, Then then) {
  if (!poster_) {
    then(job());
    return;
  }
  workers_.ReapFinished();
  workers_.Spawn([this, job = std::move(job), then = std::move(then)]() mutable {
    auto result = job();
    guarded_.Post([then = std::move(then), result = std::move(result)]() mutable { then(std::move(result)); });
  });
}

void FeedbackMail::OnSend() {
  if (sending_) {
    ui_.ShowNotice(std::string(feedback::kStillSendingNotice));
    return;
  }
  sending_ = true;
  ui_.SetEnabled(feedback::kSendButton, false);
  ui_.SetText(feedback::kSendButton, std::string(feedback::kSendingCaption));
  InBackground([this] { return hooks_.public_ip(); }, [this](const std::string& ip) { SendWithAddress(ip); });
}

void FeedbackMail::SendWithAddress(const std::string& ip) {
  const std::string message = ui_.Text(feedback::kMessageBox);
  const std::string contact = ui_.Text(feedback::kContactBox);
  if (!feedback::FormComplete(message, contact)) {
    Finish();
    ui_.ShowNotice(std::string(feedback::kIncompleteNotice));
    return;
  }
  auto server = std::make_shared<extras::SmtpServer>();
  std::string sender;
  std::string recipient;
  if (!ReadServer(*server, sender, recipient)) {
    Finish();
    return;
  }
  const std::string body = feedback::BuildBody(message, contact, hooks_.local_time_text(), ip, hooks_.machine_name());
  auto mail = std::make_shared<extras::MailMessage>(
      extras::MailMessage{platform::NarrowToUtf8(sender), platform::NarrowToUtf8(recipient),
                          platform::NarrowToUtf8(feedback::kSubject), platform::NarrowToUtf8(body)});
  InBackground(
      [this, server, mail] {
        extras::SmtpResult result = hooks_.send(*server, *mail);
        // Not kept any longer than the send needs it.
        std::fill(server->password.begin(), server->password.end(), '\0');
        return result;
      },
      [this](const extras::SmtpResult& result) {
        Finish();
        Report(result);
      });
}

void FeedbackMail::Finish() {
  sending_ = false;
  ui_.SetText(feedback::kSendButton, std::string(feedback::kSendCaption));
  ui_.SetEnabled(feedback::kSendButton, true);
}

void FeedbackMail::Report(const extras::SmtpResult& result) {
  switch (result.stage) {
    case extras::SmtpResult::Stage::kSent:
      ui_.MessageBox(std::string(feedback::kSentText), "", mb::kIconInformation);
      return;
    case extras::SmtpResult::Stage::kConnectFailed:
      ShowError(std::string(feedback::kConnectFailedText));
      return;
    case extras::SmtpResult::Stage::kNoSecureChannel:
      ShowError(std::string(feedback::kNoSecureChannelText) + platform::Utf8ToNarrow(result.reason));
      return;
    case extras::SmtpResult::Stage::kSendFailed:
      ShowError(std::string(feedback::kSendFailedPrefix) + platform::Utf8ToNarrow(result.reason));
      return;
  }
}

}  // namespace vestrant
