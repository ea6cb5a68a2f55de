// libcurl, opened when it is first used instead of at start: with it come
// some twenty libraries (TLS, Kerberos, LDAP, SSH) that every start would
// otherwise map and relocate before the window shows, for a download or a
// mail that most runs never make. The few calls the product makes are
// defined here and go to the library once it is open; without it they fail
// as libcurl itself fails (no handle, CURLE_FAILED_INIT).
#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>

#include <cstdarg>
#include <mutex>

#include "platform/system_library_posix.h"

#undef curl_easy_setopt
#undef curl_easy_getinfo

namespace {

struct Curl {
  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_easy_perform) easy_perform = nullptr;
  decltype(&::curl_easy_strerror) easy_strerror = nullptr;
  decltype(&::curl_slist_append) slist_append = nullptr;
  decltype(&::curl_slist_free_all) slist_free_all = nullptr;
  // Variadic in the header; each option and each information takes one
  // argument, whose type its number says.
  CURLcode (*setopt_long)(CURL*, CURLoption, long) = nullptr;
  CURLcode (*setopt_pointer)(CURL*, CURLoption, void*) = nullptr;
  CURLcode (*setopt_off)(CURL*, CURLoption, curl_off_t) = nullptr;
  CURLcode (*getinfo)(CURL*, CURLINFO, void*) = nullptr;
  bool ok = false;
};

using vestrant::platform::BindFunction;

const Curl& Library() {
  static Curl curl;
  static std::once_flag once;
  std::call_once(once, [] {
    void* lib = vestrant::platform::OpenSystemLibrary({"libcurl.so.4", "libcurl.so"});
    if (!lib) return;
    Curl c;
    c.ok = BindFunction(lib, "curl_global_init", c.global_init) && BindFunction(lib, "curl_easy_init", c.easy_init) &&
           BindFunction(lib, "curl_easy_cleanup", c.easy_cleanup) &&
           BindFunction(lib, "curl_easy_perform", c.easy_perform) &&
           BindFunction(lib, "curl_easy_strerror", c.easy_strerror) &&
           BindFunction(lib, "curl_slist_append", c.slist_append) &&
           BindFunction(lib, "curl_slist_free_all", c.slist_free_all) &&
           BindFunction(lib, "curl_easy_setopt", c.setopt_long) &&
           BindFunction(lib, "curl_easy_setopt", c.setopt_pointer) &&
           BindFunction(lib, "curl_easy_setopt", c.setopt_off) && BindFunction(lib, "curl_easy_getinfo", c.getinfo);
    if (c.ok) curl = c;
  });
  return curl;
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
  const Curl& c = Library();
  return c.ok ? c.global_init(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init(void) {
  const Curl& c = Library();
  return c.ok ? c.easy_init() : nullptr;
}

void curl_easy_cleanup(CURL* handle) {
  const Curl& c = Library();
  if (c.ok && handle) c.easy_cleanup(handle);
}

CURLcode curl_easy_perform(CURL* handle) {
  const Curl& c = Library();
  return c.ok ? c.easy_perform(handle) : CURLE_FAILED_INIT;
}

const char* curl_easy_strerror(CURLcode code) {
  const Curl& c = Library();
  return c.ok ? c.easy_strerror(code) : "libcurl (libcurl.so.4) could not be loaded";
}

struct curl_slist* curl_slist_append(struct curl_slist* list, const char* text) {
  const Curl& c = Library();
  return c.ok ? c.slist_append(list, text) : nullptr;
}

void curl_slist_free_all(struct curl_slist* list) {
  const Curl& c = Library();
  if (c.ok) c.slist_free_all(list);
}

CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
  const Curl& c = Library();
  if (!c.ok) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, option);
  CURLcode result;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    result = c.setopt_long(handle, option, va_arg(args, long));
  } else if (option < CURLOPTTYPE_OFF_T) {
    // Data and function pointers alike.
    result = c.setopt_pointer(handle, option, va_arg(args, void*));
  } else if (option < CURLOPTTYPE_BLOB) {
    result = c.setopt_off(handle, option, va_arg(args, curl_off_t));
  } else {
    result = c.setopt_pointer(handle, option, va_arg(args, void*));
  }
  va_end(args);
  return result;
}

CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
  const Curl& c = Library();
  if (!c.ok) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, info);
  void* out = va_arg(args, void*);
  va_end(args);
  return c.getinfo(handle, info, out);
}

}  // extern "C"
