#include "extras/public_ip.h"

#include "base/bytes.h"
#include "platform/local_system.h"

namespace vestrant {

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One part of an address at `pos`: 1 to 3 digits, at most 255.
bool ReadPart(std::string_view text, std::size_t& pos) {
  std::size_t start = pos;
  int value = 0;
  while (pos < text.size() && IsDigit(text[pos]) && pos - start < 3) value = value * 10 + (text[pos++] - '0');
  return pos > start && value <= 255 && !(pos < text.size() && IsDigit(text[pos]));
}
}  // namespace

std::string FirstDottedIpv4(std::string_view text) {
  for (std::size_t start = 0; start < text.size(); ++start) {
    if (!IsDigit(text[start])) continue;
    if (start > 0 && (IsDigit(text[start - 1]) || text[start - 1] == '.')) continue;
    std::size_t pos = start;
    bool ok = ReadPart(text, pos);
    for (int part = 1; ok && part < 4; ++part) {
      ok = pos < text.size() && text[pos] == '.';
      if (ok) {
        ++pos;
        ok = ReadPart(text, pos);
      }
    }
    // "1.2.3.4.5" is a version number, not an address.
    if (ok && pos + 1 < text.size() && text[pos] == '.' && IsDigit(text[pos + 1])) ok = false;
    if (ok) return std::string(text.substr(start, pos - start));
  }
  return {};
}

std::string LookUpPublicIp(const Settings& settings, const HttpGetFunction& get) {
  const std::string page(TrimBlanks(settings.ReadSetting(publicip::kSection, publicip::kPageKey)));
  if (page.empty()) return {};
  extras::HttpResult result = get ? get(page) : extras::HttpGet(page);
  if (!result.ok) return {};
  return FirstDottedIpv4(platform::Utf8ToNarrow(result.body));
}

}  // namespace vestrant
