#pragma once
// One mail through an SMTP server, with libcurl. A login (when an account is
// given) goes only over TLS: implicit TLS on port 465, STARTTLS on any other
// port; a server that offers neither gets no login and no mail. Without a
// login STARTTLS is used when the server offers it.
#include <string>
#include <vector>

namespace vestrant::extras {

// How the connection is encrypted. By port: implicit TLS on 465, STARTTLS on
// any other (required for a login, else used when offered). Implicit: TLS
// from the first byte on any port. STARTTLS: required on any port, login or not.
enum class SmtpTls { kByPort, kImplicit, kStartTls };

struct SmtpServer {
  std::string host;
  int port = 25;
  std::string account;   // empty: no login
  std::string password;  // never logged, never part of an error text
  // Lets a login go without TLS when the server is on this machine's
  // loopback address (the host a loopback address, "localhost", or a name
  // that resolves to loopback addresses only). Ignored for any other server.
  bool allow_plain_login = false;
  SmtpTls tls = SmtpTls::kByPort;
  // PEM certificates trusted besides the system's; empty: the system's only.
  std::string ca_file;
};

inline constexpr int kImplicitTlsPort = 465;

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
    kConnectFailed,    // no server, no greeting, login refused
    kNoSecureChannel,  // TLS was needed and could not be set up: nothing was sent
    kSendFailed        // the server refused the sender, the recipient or the mail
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

// Whether a login may go to this server without TLS: allowed by the server's
// settings and the host on loopback. `addresses` gets the loopback addresses
// to connect to (the connection goes to no other).
bool PlainLoginAllowed(const SmtpServer& server, std::vector<std::string>& addresses);

SmtpResult SendMail(const SmtpServer& server, const MailMessage& message, int timeout_ms = 30000);

}  // namespace vestrant::extras
