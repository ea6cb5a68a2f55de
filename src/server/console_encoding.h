#pragma once
// The encodings of the server's console: what its output is taken as, and
// what its input is sent in. Servers on Java before 18 write the system code
// page; from Java 18 on they usually write UTF-8, and many read UTF-8 whatever
// they write.
//
// Output ("OutEncoding"): with "auto", every line that is valid UTF-8 and
// holds a byte above 0x7F is UTF-8, every other line is the system code page;
// "UTF-8" and "ANSI" take every line as that. UTF-8 becomes the code page (a
// character it lacks becomes "?"), so the translation, the detections and the
// console see code-page text only.
//
// Input ("InEncoding"): with "auto", commands go in UTF-8 once this server's
// output has shown a UTF-8 line, before that in the code page.
#include <atomic>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "server/console_escapes.h"

namespace vestrant {

enum class ConsoleEncodingMode { kAuto = 0, kUtf8 = 1, kAnsi = 2 };

// The setting's values: "auto", "UTF-8", "ANSI". Anything else (a missing
// key, a hand-edited file) is "auto".
ConsoleEncodingMode ParseConsoleEncodingMode(std::string_view value);
std::string_view ConsoleEncodingModeValue(ConsoleEncodingMode mode);

// What one server run shares between the reader thread (the decoder) and
// the GUI thread (the command encoder). Every member is safe from any thread.
class ConsoleEncoding {
 public:
  explicit ConsoleEncoding(const platform::CodePage& code_page = platform::CodePage::System());

  void SetModes(ConsoleEncodingMode output, ConsoleEncodingMode input);
  ConsoleEncodingMode OutputMode() const { return static_cast<ConsoleEncodingMode>(output_.load()); }
  ConsoleEncodingMode InputMode() const { return static_cast<ConsoleEncodingMode>(input_.load()); }

  // A new server run: no UTF-8 line seen yet.
  void ResetRun() { seen_utf8_.store(false); }
  // A line with bytes above 0x7F was taken as UTF-8.
  void NoteUtf8Line() { seen_utf8_.store(true); }
  bool SeenUtf8Line() const { return seen_utf8_.load(); }

  // The command's bytes as the server is to read them (no line end added).
  std::string EncodeCommand(std::string_view text) const;

  // The code page texts are in. Tests may set another before a run starts.
  const platform::CodePage& CodePage() const { return *code_page_.load(); }
  void UseCodePage(const platform::CodePage& code_page) { code_page_.store(&code_page); }

 private:
  std::atomic<const platform::CodePage*> code_page_;
  std::atomic<int> output_{static_cast<int>(ConsoleEncodingMode::kAuto)};
  std::atomic<int> input_{static_cast<int>(ConsoleEncodingMode::kAuto)};
  std::atomic<bool> seen_utf8_{false};
};

// Turns the bytes of successive reads into code-page text, one line at a
// time, on the reader thread.
//
// A line is decided whole: the bytes after its last line end wait for the
// rest of it, so a character cut by a read is never broken and a line is
// never split between two decisions. A line that has not ended is let out
// when the reader finds the server quiet (Flush: a prompt such as ">", or a
// question waiting for an answer, shows at once); what comes after it on the
// same line keeps the decision made for its start when that start held bytes
// above 0x7F. An unfinished line longer than kMaxPendingLine is let out the
// same way, so a server that never ends its lines still shows its output.
// What comes out has no terminal sequences and no "§" codes (EscapeStripper).
class ConsoleDecoder {
 public:
  static constexpr std::size_t kMaxPendingLine = 8192;

  explicit ConsoleDecoder(ConsoleEncoding& encoding);

  // One read's bytes. Appends to `out` every line that is now whole, in the
  // code page, with its line end.
  void Feed(std::string_view bytes, std::string& out);
  std::string Feed(std::string_view bytes);
  // Whether bytes of an unfinished line wait.
  bool HasPending() const { return !pending_.empty(); }
  // The unfinished line's whole characters (the start of a character still
  // waits for the rest of it).
  std::string Flush();
  // The end of the output: everything left, a cut character as "?".
  std::string Finish();

 private:
  enum class Decision { kNone, kUtf8, kCodePage };
  void DecodeLine(std::string_view line, std::string& out);
  void LetOut(bool all, std::string& out);
  void FeedLines(std::string_view bytes, std::string& out);
  // Takes the sequences out of what `out` got from `from` on.
  void StripEscapes(std::string& out, std::size_t from);

  ConsoleEncoding& encoding_;
  std::string pending_;
  // For the rest of a line whose start was let out early.
  Decision line_decision_ = Decision::kNone;
  EscapeStripper escapes_;
};

}  // namespace vestrant
