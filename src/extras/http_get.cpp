#include "extras/http_get.h"

#include <algorithm>
#include <mutex>

#include "base/bytes.h"

#ifdef VESTRANT_HAVE_CURL
#include <curl/curl.h>
#endif

namespace vestrant::extras {

#ifdef VESTRANT_HAVE_CURL

bool EnsureCurl() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ready;
}

namespace {
struct Sink {
  std::string* body;
  std::size_t max;
  bool cut = false;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t n = size * count;
  const std::size_t room = sink->max - std::min(sink->max, sink->body->size());
  sink->body->append(data, std::min(n, room));
  if (n > room) {
    sink->cut = true;
    return 0;  // enough: stop the transfer
  }
  return n;
}
}  // namespace

HttpResult HttpGet(const std::string& url, int timeout_ms, std::size_t max_bytes) {
  HttpResult result;
  const std::string lower = ToLowerAscii(url);
  if (!lower.starts_with("http://") && !lower.starts_with("https://")) {
    result.error = "not an http or https address";
    return result;
  }
  if (!EnsureCurl()) {
    result.error = "libcurl could not be set up";
    return result;
  }
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    result.error = "libcurl could not be set up";
    return result;
  }
  Sink sink{&result.body, max_bytes};
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_ms));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout_ms));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  if (rc == CURLE_WRITE_ERROR && sink.cut) rc = CURLE_OK;  // the cut-off part is kept
  if (rc != CURLE_OK) {
    result.error = error[0] ? error : curl_easy_strerror(rc);
    result.body.clear();
    return result;
  }
  if (status < 200 || status > 299) {
    result.error = "HTTP " + std::to_string(status);
    result.body.clear();
    return result;
  }
  result.ok = true;
  return result;
}

#else

bool EnsureCurl() { return false; }

HttpResult HttpGet(const std::string&, int, std::size_t) {
  HttpResult result;
  result.error = "built without libcurl";
  return result;
}

#endif

}  // namespace vestrant::extras
