// The ANSI code page (CP_ACP), converted through UTF-16 with the system's
// own functions.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdlib>

#include "base/text.h"
#include "platform/codepage.h"

namespace vestrant::platform {

struct CodePage::Impl {
  UINT code_page = CP_ACP;
  bool utf8 = false;
};

namespace {

std::wstring Widen(UINT code_page, std::string_view text) {
  if (text.empty()) return {};
  const int n = ::MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string Narrow(UINT code_page, std::wstring wide) {
  if (wide.empty()) return {};
  if (code_page != CP_UTF8) {
    // A character beyond the 16-bit range is two UTF-16 units; it is still
    // one character the code page lacks, so one "?".
    std::size_t out = 0;
    for (std::size_t i = 0; i < wide.size(); ++i) {
      const wchar_t c = wide[i];
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
        wide[out++] = L'?';
        ++i;
      } else {
        wide[out++] = c;
      }
    }
    wide.resize(out);
  }
  // Without best-fit mapping: a character the code page lacks is "?", not
  // a look-alike.
  const DWORD flags = code_page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* fallback = code_page == CP_UTF8 ? nullptr : "?";
  const int n = ::WideCharToMultiByte(code_page, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                      fallback, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(code_page, flags, wide.data(), static_cast<int>(wide.size()), out.data(), n, fallback, nullptr);
  return out;
}

std::string Upper(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '-' || c == '_') continue;
    out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return out;
}

}  // namespace

CodePage::CodePage(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CodePage::~CodePage() = default;

const CodePage& CodePage::System() {
  static const CodePage* system = [] {
    auto impl = std::make_unique<Impl>();
    impl->code_page = ::GetACP();
    impl->utf8 = impl->code_page == CP_UTF8;
    return new CodePage(std::move(impl));
  }();
  return *system;
}

std::unique_ptr<CodePage> CodePage::Named(std::string_view name) {
  const std::string upper = Upper(name);
  UINT code_page = 0;
  if (upper == "UTF8") {
    code_page = CP_UTF8;
  } else if (upper == "GBK" || upper == "CP936") {
    code_page = 936;
  } else if (!upper.empty() && upper.find_first_not_of("0123456789") == std::string::npos) {
    code_page = static_cast<UINT>(std::strtoul(upper.c_str(), nullptr, 10));
  }
  if (code_page == 0 || !::IsValidCodePage(code_page)) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->code_page = code_page;
  impl->utf8 = code_page == CP_UTF8;
  return std::unique_ptr<CodePage>(new CodePage(std::move(impl)));
}

bool CodePage::IsUtf8() const { return impl_->utf8; }

std::string CodePage::FromUtf8(std::string_view utf8) const {
  const std::string clean = SanitizeUtf8(utf8);
  if (impl_->utf8) return clean;
  return Narrow(impl_->code_page, Widen(CP_UTF8, clean));
}

std::string CodePage::ToUtf8(std::string_view text) const {
  if (impl_->utf8) return SanitizeUtf8(text);
  return Narrow(CP_UTF8, Widen(impl_->code_page, text));
}

std::size_t CodePage::WholePrefix(std::string_view bytes) const {
  if (impl_->utf8) return WholeCharactersPrefix(bytes, true);
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (::IsDBCSLeadByteEx(impl_->code_page, static_cast<BYTE>(bytes[i]))) {
      if (i + 1 >= bytes.size()) return i;
      i += 2;
    } else {
      ++i;
    }
  }
  return bytes.size();
}

}  // namespace vestrant::platform
