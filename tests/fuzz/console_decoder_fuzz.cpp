// The console's output decoder and command encoder on arbitrary bytes. What
// must hold: however the output is cut into reads, the same text comes out;
// a read gives whole lines only; with a UTF-8 code page "auto" shows the
// bytes as they came (less terminal sequences and "§" codes, invisible
// characters made visible); and no conversion of a command ever makes it two.
#include <algorithm>
#include <string>

#include "base/text.h"
#include "fuzz_support.h"
#include "server/console_encoding.h"
#include "server/console_escapes.h"
#include "server/console_process.h"

namespace {

using namespace vestrant;

const platform::CodePage& Gbk() {
  static const std::unique_ptr<platform::CodePage> gbk = platform::CodePage::Named("GBK");
  return *gbk;
}
const platform::CodePage& Utf8() {
  static const std::unique_ptr<platform::CodePage> utf8 = platform::CodePage::Named("UTF-8");
  return *utf8;
}

bool HasLongLine(std::string_view all) {
  std::size_t start = 0;
  for (std::size_t nl; (nl = all.find('\n', start)) != std::string_view::npos; start = nl + 1) {
    if (nl - start >= ConsoleDecoder::kMaxPendingLine) return true;
  }
  return all.size() - start >= ConsoleDecoder::kMaxPendingLine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  for (const platform::CodePage* cp : {&Gbk(), &Utf8()}) {
    for (ConsoleEncodingMode mode :
         {ConsoleEncodingMode::kAuto, ConsoleEncodingMode::kUtf8, ConsoleEncodingMode::kAnsi}) {
      // Each decoder is its own run: what one learns of the encoding must
      // not decide the other's lines.
      ConsoleEncoding whole_run(*cp);
      whole_run.SetModes(mode, ConsoleEncodingMode::kAuto);
      ConsoleDecoder whole(whole_run);
      const std::string at_once = whole.Feed(all);
      const std::string expected = at_once + whole.Finish();

      ConsoleEncoding pieces_run(*cp);
      pieces_run.SetModes(mode, ConsoleEncodingMode::kAuto);
      ConsoleDecoder decoder(pieces_run);
      std::string shown;
      std::size_t pos = 0;
      for (std::size_t i = 0; pos < all.size(); ++i) {
        const std::size_t n = std::min<std::size_t>(all.size() - pos, 1 + (size * 31 + i * 97) % 260);
        const std::string out = decoder.Feed(all.substr(pos, n));
        pos += n;
        if (!HasLongLine(all)) FUZZ_CHECK(out.empty() || out.back() == '\n');
        shown += out;
      }
      shown += decoder.Finish();
      FUZZ_CHECK(!decoder.HasPending());
      if (!HasLongLine(all)) FUZZ_CHECK(shown == expected);
      if (cp->IsUtf8() && mode == ConsoleEncodingMode::kAuto) {
        // The bytes as they came, but with invisible characters made visible
        // and terminal sequences and "§" codes taken out.
        EscapeStripper strip;
        std::string model;
        strip.Strip(EscapeInvisibleCharacters(all), *cp, model);
        strip.Finish(model);
        FUZZ_CHECK(model.substr(0, at_once.size()) == at_once);
      }
      if (cp->IsUtf8()) {
        // Nothing that reorders or hides text reaches the console.
        for (std::string_view rest = shown; !rest.empty();) {
          const LeadingCharacter ch = FirstCharacter(rest, true);
          FUZZ_CHECK(ch.size == 0 || !IsInvisibleFormatCharacter(ch.code));
          rest.remove_prefix(ch.size == 0 ? 1 : ch.size);
        }
      }
    }
    // A command stays one line whatever it is converted to.
    ConsoleEncoding encoding(*cp);
    encoding.SetModes(ConsoleEncodingMode::kAuto, ConsoleEncodingMode::kUtf8);
    if (IsSingleCommandLine(all)) FUZZ_CHECK(IsSingleCommandLine(encoding.EncodeCommand(all)));
  }
  return 0;
}
