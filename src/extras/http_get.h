#pragma once
// An HTTP(S) GET of one page, through libcurl.
#include <cstddef>
#include <string>

namespace vestrant::extras {

struct HttpResult {
  bool ok = false;  // a 2xx answer with its whole body
  std::string body;
  std::string error;  // what went wrong, when not ok
};

// Only http and https addresses are fetched (also across redirects); the
// body is cut off at `max_bytes`.
HttpResult HttpGet(const std::string& url, int timeout_ms = 10000, std::size_t max_bytes = 256 * 1024);

// libcurl's one-time global set-up; safe to call from any thread, any number of times.
bool EnsureCurl();

}  // namespace vestrant::extras
