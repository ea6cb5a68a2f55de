#pragma once
// The machine's public IP address, as a web page named in the settings
// reports it.
#include <functional>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "extras/http_get.h"

namespace vestrant {

namespace publicip {
inline constexpr std::string_view kSection = setting::kIpPage.section;
// The page to ask; no page is built in: unset means no lookup.
inline constexpr std::string_view kPageKey = setting::kIpPage.key;
}  // namespace publicip

// The first dotted IPv4 address in a text ("a.b.c.d", each part 0..255,
// not part of a longer run of digits and dots); empty when there is none.
std::string FirstDottedIpv4(std::string_view text);

using HttpGetFunction = std::function<extras::HttpResult(const std::string& url)>;

enum class PublicIpStatus {
  kFound,
  kNoPage,       // "[VestrantTools] IpPage" is not set
  kFetchFailed,  // no answer, or not a 2xx one
  kNoAddress,    // the page holds no dotted address
};

struct PublicIpResult {
  PublicIpStatus status = PublicIpStatus::kNoPage;
  std::string address;  // when found
};

// As LookUpPublicIp, telling why there is no address.
PublicIpResult QueryPublicIp(const Settings& settings, const HttpGetFunction& get = {});

// Fetches the page, converts it from UTF-8 to the system code page and cuts
// out the address. Empty when the page is unset, the fetch fails or the page
// holds no address.
std::string LookUpPublicIp(const Settings& settings, const HttpGetFunction& get = {});

}  // namespace vestrant
