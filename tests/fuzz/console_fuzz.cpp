// The console interpretation of arbitrary output. What must hold, for each
// chunk: a chunk is shown unless it is empty or holds a backspace; the shown
// text is the 47 substitutions done one after another (the prompt's only at
// the start of a line), plus "\r\n" when no
// line end is left, and never longer than those rules allow; the flags follow
// the untranslated chunk. For the console box fed chunk by chunk: it only
// ever shows a prefix of the console text, and all of it once a line ends.
#include <algorithm>
#include <string>

#include "fuzz_support.h"
#include "server/console_output.h"
#include "server/console_page.h"
#include "server/console_text.h"
#include "support/fake_ui.h"
#include "support/inline_poster.h"

namespace {

using namespace vestrant;

// The substitution as the rules describe it, written independently of the
// product's faster one.
std::string Substitute(std::string text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t pos = 0;
  for (;;) {
    std::size_t hit = text.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(text, pos, hit - pos);
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text, pos, std::string::npos);
  return out;
}

// The longest a chunk of `n` bytes can become: each rule can at most replace
// every non-overlapping occurrence of its English text.
std::size_t GrowthBound(std::size_t n) {
  for (const TranslationRule& rule : kTranslationRules) {
    if (rule.chinese.size() > rule.english.size())
      n += (n / rule.english.size()) * (rule.chinese.size() - rule.english.size());
  }
  return n + 2;
}

// The prompt rule as it is described: each ">" that begins a line, or
// follows such a one, gets a line break after it.
std::string BreakLeadingPrompts(std::string_view text, std::string_view to) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    std::size_t at = start;
    while (at < end && text[at] == '>') {
      out.append(to);
      ++at;
    }
    out.append(text.substr(at, end - at));
    start = end;
  }
  return out;
}

// Checks one chunk as both systems' readers see it; the result for "\n".
ChunkResult CheckChunk(std::string_view chunk) {
  const bool shown = !chunk.empty() && chunk.find('\b') == std::string_view::npos;
  std::string translated(chunk);
  if (shown) {
    for (const TranslationRule& rule : kTranslationRules) {
      translated = rule.at_line_start ? BreakLeadingPrompts(translated, rule.chinese)
                                      : Substitute(translated, rule.english, rule.chinese);
    }
    FUZZ_CHECK(TranslateChunk(chunk) == translated);
  }
  ChunkResult posix;
  for (std::string_view line_end : {std::string_view("\r\n"), std::string_view("\n")}) {
    ChunkResult r = InterpretChunk(chunk, line_end);
    FUZZ_CHECK(r.show == shown);
    if (!shown) {
      FUZZ_CHECK(r.text.empty() && !r.port_in_use && !r.stopping);
    } else {
      std::string expected = translated;
      if (expected.find(line_end) == std::string::npos) expected += "\r\n";
      FUZZ_CHECK(r.text.size() <= GrowthBound(chunk.size()));
      FUZZ_CHECK(r.text == expected);
      // Only the server's own log lines count (never chat), so a detection
      // needs its text somewhere in the chunk, not the other way round.
      if (r.port_in_use) {
        FUZZ_CHECK(chunk.find("Perhaps a server is already running on that port?") != std::string_view::npos);
      }
      if (r.stopping) {
        FUZZ_CHECK(chunk.find("Stopping the server") != std::string_view::npos ||
                   chunk.find("Stopping server") != std::string_view::npos);
      }
    }
    posix = std::move(r);
  }
  return posix;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  CheckChunk(all);

  // The same output as the reader takes it: reads of at most 260 bytes, of
  // sizes that vary with the input.
  vestrant::testing::FakeUi ui;
  vestrant::testing::QueuePoster poster;
  TimerRegistry timers;
  ConsoleText console(ui, poster, timers);
  std::size_t pos = 0;
  for (std::size_t i = 0; pos < all.size(); ++i) {
    const std::size_t n = std::min<std::size_t>(all.size() - pos, 1 + (size * 31 + i * 97) % 260);
    const std::string_view chunk = all.substr(pos, n);
    pos += n;
    const ChunkResult r = CheckChunk(chunk);
    if (r.show) console.AppendServer(r.text);
    poster.Drain();
    console.Refresh();
    FUZZ_CHECK(console.LineCount() <= ConsoleText::kDefaultLines);
  }
  console.Append("\r\n");
  poster.Drain();
  console.Refresh();
  // Every line kept, as the view shows it: the text without its line ends.
  std::string joined;
  for (const ShownLine& line : console.Lines(0, console.LineCount())) joined += line.text + "\n";
  std::string plain;
  const std::string text = console.Snapshot();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    plain += text[i];
  }
  FUZZ_CHECK(joined == plain);
  return 0;
}
