#include "extras/smtp_mail.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <string_view>

#include "base/bytes.h"
#include "extras/http_get.h"
#include "platform/ping.h"

#ifdef VESTRANT_HAVE_CURL
#include <curl/curl.h>
#endif

namespace vestrant::extras {

namespace {

std::string Base64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += kAlphabet[v >> 6 & 63];
    out += kAlphabet[v & 63];
  }
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += i + 1 < bytes.size() ? kAlphabet[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

// Text bodies travel with CRLF line ends; an edit box may give bare LF.
std::string CanonicalLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\n') {
      out += "\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

bool IsPlainAscii(std::string_view text) {
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7e) return false;
  }
  return true;
}

std::string DomainOf(std::string_view address) {
  std::size_t at = address.rfind('@');
  std::string_view domain = at == std::string_view::npos ? std::string_view{} : address.substr(at + 1);
  return domain.empty() ? "localhost" : std::string(domain);
}

std::string TwoDigits(unsigned v) {
  return std::string{static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
}

}  // namespace

std::string EncodeHeaderWord(const std::string& utf8) {
  if (IsPlainAscii(utf8)) return utf8;
  return "=?UTF-8?B?" + Base64(utf8) + "?=";
}

std::string MailDateNow() {
  using namespace std::chrono;
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const auto now = floor<seconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day ymd{day};
  const hh_mm_ss<seconds> time{now - day};
  return std::string(kDays[weekday{day}.c_encoding()]) + ", " + std::to_string(static_cast<unsigned>(ymd.day())) + " " +
         kMonths[static_cast<unsigned>(ymd.month()) - 1] + " " + std::to_string(static_cast<int>(ymd.year())) + " " +
         TwoDigits(static_cast<unsigned>(time.hours().count())) + ":" +
         TwoDigits(static_cast<unsigned>(time.minutes().count())) + ":" +
         TwoDigits(static_cast<unsigned>(time.seconds().count())) + " +0000";
}

std::string BuildMimeMessage(const MailMessage& message, const std::string& date) {
  std::random_device random;
  const std::string id = std::to_string(std::chrono::system_clock::now().time_since_epoch().count()) + "." +
                         std::to_string(random()) + "@" + DomainOf(message.from);
  std::string out;
  out += "Date: " + date + "\r\n";
  out += "From: <" + message.from + ">\r\n";
  out += "To: <" + message.to + ">\r\n";
  out += "Subject: " + EncodeHeaderWord(message.subject) + "\r\n";
  out += "Message-ID: <" + id + ">\r\n";
  out += "MIME-Version: 1.0\r\n";
  out += "Content-Type: text/plain; charset=UTF-8\r\n";
  out += "Content-Transfer-Encoding: base64\r\n";
  out += "\r\n";
  const std::string encoded = Base64(CanonicalLineEnds(message.body));
  for (std::size_t i = 0; i < encoded.size(); i += 76) out += encoded.substr(i, 76) + "\r\n";
  return out;
}

bool PlainLoginAllowed(const SmtpServer& server, std::vector<std::string>& addresses) {
  addresses.clear();
  if (!server.allow_plain_login || server.host.empty()) return false;
  // Loopback by definition: not left to the resolver (or a hosts file).
  const std::string lower = ToLowerAscii(server.host);
  if (lower == "localhost" || lower == "localhost.") {
    addresses = {"127.0.0.1", "::1"};
    return true;
  }
  // A name counts only when every address it has is a loopback one.
  std::vector<std::string> found = platform::ResolveAllAddresses(server.host, 10000);
  if (found.empty()) return false;
  for (const std::string& a : found) {
    if (!platform::IsLoopbackAddress(a)) return false;
  }
  addresses = std::move(found);
  return true;
}

#ifdef VESTRANT_HAVE_CURL

namespace {

struct Upload {
  std::string_view data;
  std::size_t pos = 0;
};

std::size_t ReadUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* up = static_cast<Upload*>(user);
  const std::size_t n = std::min(size * count, up->data.size() - up->pos);
  std::memcpy(buffer, up->data.data() + up->pos, n);
  up->pos += n;
  return n;
}

// Follows the dialogue only as far as the result needs: whether the mail
// itself was begun, and the server's last reply. Nothing is written anywhere.
struct Dialogue {
  bool mail_begun = false;
  std::string pending;
  std::string last_refusal;  // the last 4xx or 5xx reply
};

int Watch(CURL*, curl_infotype type, char* data, std::size_t size, void* user) {
  auto* d = static_cast<Dialogue*>(user);
  std::string_view text(data, size);
  if (type == CURLINFO_HEADER_OUT) {
    if (text.size() >= 9 && std::memcmp(text.data(), "MAIL FROM", 9) == 0) d->mail_begun = true;
  } else if (type == CURLINFO_HEADER_IN) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    if (!d->pending.empty()) d->pending += " ";
    d->pending += std::string(text);
    // "250-..." continues a reply, "250 ..." ends it.
    if (text.size() < 4 || text[3] != '-') {
      if (!d->pending.empty() && (d->pending[0] == '4' || d->pending[0] == '5')) d->last_refusal = d->pending;
      d->pending.clear();
    }
  }
  return 0;
}

std::string UrlHost(const std::string& host) { return host.find(':') != std::string::npos ? "[" + host + "]" : host; }

// The failures of setting up TLS: nothing went over the connection after them.
bool IsTlsFailure(CURLcode rc) {
  return rc == CURLE_USE_SSL_FAILED || rc == CURLE_SSL_CONNECT_ERROR || rc == CURLE_PEER_FAILED_VERIFICATION ||
         rc == CURLE_SSL_CACERT_BADFILE || rc == CURLE_SSL_CERTPROBLEM || rc == CURLE_SSL_CIPHER ||
         rc == CURLE_SSL_ENGINE_NOTFOUND || rc == CURLE_SSL_ENGINE_SETFAILED || rc == CURLE_SSL_ISSUER_ERROR ||
         rc == CURLE_SSL_CRL_BADFILE || rc == CURLE_SSL_PINNEDPUBKEYNOTMATCH || rc == CURLE_SSL_INVALIDCERTSTATUS;
}

}  // namespace

SmtpResult SendMail(const SmtpServer& server, const MailMessage& message, int timeout_ms) {
  SmtpResult result;
  CURL* curl = EnsureCurl() ? curl_easy_init() : nullptr;
  if (curl == nullptr) {
    result.reason = "libcurl could not be set up";
    return result;
  }
  // A password goes over TLS only, unless the server is this machine itself
  // and the settings allow a plain login there.
  const bool login = !server.account.empty();
  const bool implicit_tls =
      server.tls == SmtpTls::kImplicit || (server.tls == SmtpTls::kByPort && server.port == kImplicitTlsPort);
  const bool start_tls_required = server.tls == SmtpTls::kStartTls;
  std::vector<std::string> loopback;
  const bool plain_login = login && !implicit_tls && !start_tls_required && PlainLoginAllowed(server, loopback);
  const std::string scheme = implicit_tls ? "smtps" : "smtp";
  const std::string port = std::to_string(server.port);
  const std::string url = scheme + "://" + UrlHost(server.host) + ":" + port;
  // A name is connected to the loopback addresses it was checked with, and
  // to no address a later lookup might give.
  curl_slist* pinned = nullptr;
  if (plain_login && !(loopback.size() == 1 && loopback[0] == server.host)) {
    std::string entry = server.host + ":" + port + ":";
    for (std::size_t i = 0; i < loopback.size(); ++i) entry += (i ? "," : "") + UrlHost(loopback[i]);
    pinned = curl_slist_append(nullptr, entry.c_str());
  }
  const std::string from = "<" + message.from + ">";
  const std::string to = "<" + message.to + ">";
  const std::string mime = BuildMimeMessage(message, MailDateNow());
  curl_slist* recipients = curl_slist_append(nullptr, to.c_str());
  Upload upload{mime};
  Dialogue dialogue;
  char error[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, scheme.c_str());
  const bool tls_required = implicit_tls || start_tls_required || (login && !plain_login);
  curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(tls_required ? CURLUSESSL_ALL : CURLUSESSL_TRY));
  if (pinned != nullptr) curl_easy_setopt(curl, CURLOPT_RESOLVE, pinned);
  if (!server.ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, server.ca_file.c_str());
  if (!server.account.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, server.account.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, server.password.c_str());
  }
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadUpload);
  curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
  curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(mime.size()));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min(timeout_ms, 10000)));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_ms));
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  // The dialogue goes to Watch only; verbose just switches the callback on.
  curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, Watch);
  curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &dialogue);
  curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);

  const CURLcode rc = curl_easy_perform(curl);
  curl_slist_free_all(recipients);
  curl_easy_cleanup(curl);
  curl_slist_free_all(pinned);

  if (rc == CURLE_OK) {
    result.stage = SmtpResult::Stage::kSent;
    return result;
  }
  if (IsTlsFailure(rc)) {
    result.stage = SmtpResult::Stage::kNoSecureChannel;
    result.reason = error[0] ? std::string(error) : std::string(curl_easy_strerror(rc));
    return result;
  }
  result.stage = dialogue.mail_begun ? SmtpResult::Stage::kSendFailed : SmtpResult::Stage::kConnectFailed;
  if (!dialogue.last_refusal.empty()) {
    result.reason = dialogue.last_refusal;
  } else {
    result.reason = error[0] ? std::string(error) : std::string(curl_easy_strerror(rc));
  }
  return result;
}

#else

SmtpResult SendMail(const SmtpServer&, const MailMessage&, int) {
  SmtpResult result;
  result.reason = "built without libcurl";
  return result;
}

#endif

}  // namespace vestrant::extras
