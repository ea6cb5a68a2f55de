#pragma once
// One mail through an SMTP server, with libcurl: STARTTLS when the server
// offers it, a login when an account is given.
#include <string>

namespace vestrant::extras {

struct SmtpServer {
  std::string host;
  int port = 25;
  std::string account;   // empty: no login
  std::string password;  // never logged, never part of an error text
};

// Texts in UTF-8.
struct MailMessage {
  std::string from;
  std::string to;
  std::string subject;
  std::string body;
};

struct SmtpResult {
  enum class Stage {
    kSent,
    kConnectFailed,  // no server, no greeting, no secure channel, login refused
    kSendFailed      // the server refused the sender, the recipient or the mail
  };
  Stage stage = Stage::kConnectFailed;
  // What went wrong, with the server's own reply where it gave one; UTF-8.
  std::string reason;
};

// The whole RFC 5322 message as sent: headers, then the body as UTF-8 text
// in base64, lines ending in CRLF. `date` is the Date header's value.
std::string BuildMimeMessage(const MailMessage& message, const std::string& date);
// "=?UTF-8?B?...?=" for a header text that is not plain ASCII.
std::string EncodeHeaderWord(const std::string& utf8);
// The current time as a Date header value, in UTC.
std::string MailDateNow();

SmtpResult SendMail(const SmtpServer& server, const MailMessage& message, int timeout_ms = 30000);

}  // namespace vestrant::extras
