// The locale's code set, converted with iconv. The locale is looked up
// without setlocale, so the program's own locale stays as it is.
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "base/text.h"
#include "platform/codepage.h"

namespace vestrant::platform {

namespace {

std::string LocaleCodeSet() {
  locale_t loc = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (!loc) return {};
  std::string name = ::nl_langinfo_l(CODESET, loc);
  ::freelocale(loc);
  return name;
}

// Upper case without "-" and "_": "utf-8", "UTF8" and "utf_8" are one name.
std::string Canonical(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '-' || c == '_') continue;
    out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return out;
}

// One conversion direction. iconv keeps state, so one user at a time.
class Converter {
 public:
  Converter(const std::string& to, const std::string& from) : cd_(::iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (ok()) ::iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts `in`; `bad` says how many input bytes a failure at the given
  // place covers (each such place gives one "?"). With `stop_at_cut`, a
  // character cut short at the end ends the conversion and `consumed` tells
  // where it began; otherwise it becomes "?".
  template <typename Bad>
  std::string Run(std::string_view in, Bad bad, bool stop_at_cut = false, std::size_t* consumed = nullptr) {
    std::lock_guard<std::mutex> lock(mutex_);
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out(in.size() * 2 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t src_left = in.size();
    std::size_t used = 0;
    while (src_left > 0) {
      char* dst = out.data() + used;
      std::size_t dst_left = out.size() - used;
      const std::size_t r = ::iconv(cd_, &src, &src_left, &dst, &dst_left);
      used = out.size() - dst_left;
      if (r != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      if (errno == EINVAL && stop_at_cut) break;
      const std::size_t skip = errno == EINVAL ? src_left : std::min(src_left, bad(std::string_view(src, src_left)));
      if (used + 1 > out.size()) out.resize(out.size() * 2);
      out[used++] = '?';
      src += skip;
      src_left -= skip;
      ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    // Whatever shift state is left (none for the code sets in use).
    char* dst = out.data() + used;
    std::size_t dst_left = out.size() - used;
    ::iconv(cd_, nullptr, nullptr, &dst, &dst_left);
    used = out.size() - dst_left;
    out.resize(used);
    if (consumed) *consumed = in.size() - src_left;
    return out;
  }

 private:
  iconv_t cd_;
  std::mutex mutex_;
};

}  // namespace

struct CodePage::Impl {
  bool utf8 = true;
  std::unique_ptr<Converter> from_utf8;
  std::unique_ptr<Converter> to_utf8;
};

namespace {

std::unique_ptr<CodePage::Impl> MakeImpl(const std::string& name) {
  auto impl = std::make_unique<CodePage::Impl>();
  const std::string canonical = Canonical(name);
  // The C locale's ASCII is no code page of its own: the texts stay UTF-8.
  if (canonical.empty() || canonical == "UTF8" || canonical == "ASCII" || canonical == "USASCII" ||
      canonical == "ANSIX3.41968") {
    return impl;
  }
  impl->utf8 = false;
  impl->from_utf8 = std::make_unique<Converter>(name, "UTF-8");
  impl->to_utf8 = std::make_unique<Converter>("UTF-8", name);
  if (!impl->from_utf8->ok() || !impl->to_utf8->ok()) return nullptr;
  return impl;
}

// How many bytes an ill-formed or unmapped UTF-8 character takes: the whole
// sequence when it is well-formed (the code page lacks it), else one byte.
std::size_t Utf8Failure(std::string_view rest) {
  const std::size_t valid = ValidUtf8Prefix(rest.substr(0, 4));
  if (valid == 0) return 1;
  const auto c = static_cast<unsigned char>(rest[0]);
  const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return valid >= len ? len : 1;
}

std::size_t OneByte(std::string_view) { return 1; }

}  // namespace

CodePage::CodePage(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CodePage::~CodePage() = default;

const CodePage& CodePage::System() {
  static const CodePage* system = [] {
    std::unique_ptr<Impl> impl = MakeImpl(LocaleCodeSet());
    // A code set iconv does not know: the texts stay as they are.
    if (!impl) impl = std::make_unique<Impl>();
    return new CodePage(std::move(impl));
  }();
  return *system;
}

std::unique_ptr<CodePage> CodePage::Named(std::string_view name) {
  std::unique_ptr<Impl> impl = MakeImpl(std::string(name));
  if (!impl) return nullptr;
  return std::unique_ptr<CodePage>(new CodePage(std::move(impl)));
}

bool CodePage::IsUtf8() const { return impl_->utf8; }

std::string CodePage::FromUtf8(std::string_view utf8) const {
  if (!IsValidUtf8(utf8)) {
    const std::string clean = SanitizeUtf8(utf8);
    return impl_->utf8 ? clean : impl_->from_utf8->Run(clean, Utf8Failure);
  }
  if (impl_->utf8) return std::string(utf8);
  return impl_->from_utf8->Run(utf8, Utf8Failure);
}

std::string CodePage::ToUtf8(std::string_view text) const {
  if (impl_->utf8) return SanitizeUtf8(text);
  return impl_->to_utf8->Run(text, OneByte);
}

std::size_t CodePage::WholePrefix(std::string_view bytes) const {
  if (impl_->utf8) return WholeCharactersPrefix(bytes, true);
  std::size_t consumed = 0;
  impl_->to_utf8->Run(bytes, OneByte, true, &consumed);
  return consumed;
}

}  // namespace vestrant::platform
