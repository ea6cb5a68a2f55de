#pragma once
// The encodings of the server's console: what its output is taken as, and
// what its input is sent in. Servers on Java before 18 write the system code
// page; from Java 18 on they usually write UTF-8, and many read UTF-8 whatever
// they write.
//
// With "auto" the encoding is decided once per run, on evidence a GBK server
// cannot give by accident: a "-Dfile.encoding" / "-Dstdout.encoding" on the
// launch line (this decides); else a line of output that cannot be the other
// encoding (not valid UTF-8, or not valid GBK), or that holds three or more
// UTF-8 sequences of three or four bytes (Chinese, emoji) and so is UTF-8;
// before that the Java release is a first guess (18 and later write UTF-8 by
// default). A short line such as "<Steve> 说" (CB B5, valid in both) decides
// nothing: it follows what is known, else the code page.
//
// Output ("OutEncoding"): "auto" as above, line by line where a line cannot
// be the run's encoding; "UTF-8" and "ANSI" take every line as that. UTF-8
// becomes the code page (a character it lacks becomes "?"), so the
// translation, the detections and the console see code-page text only.
//
// Input ("InEncoding"): with "auto", commands follow the run's encoding, the
// code page until something is known.
#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "server/console_escapes.h"

namespace vestrant {

enum class ConsoleEncodingMode { kAuto = 0, kUtf8 = 1, kAnsi = 2 };

// What one run's console is known (or guessed) to be in.
enum class RunEncoding { kUnknown = 0, kUtf8 = 1, kCodePage = 2 };

// The encoding a launch line names for the server's output with
// "-Dstdout.encoding", "-Dsun.stdout.encoding" or "-Dfile.encoding" (that
// order); kUnknown when it names none it knows. `option` gets the option as
// written.
RunEncoding LaunchLineEncoding(std::string_view command_line, std::string* option = nullptr);

// The Java release a server's own start-up lines name: Paper's "System
// Info: Java 21 (...)", Forge's "Java is ... version 17.0.9"; 0 when none.
int JavaReleaseInStartupText(std::string_view text);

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

  // A new server run: nothing known of its encoding.
  void ResetRun();
  // What the launch tells: the launch line's encoding option decides; else
  // the Java release (0: unknown) is a first guess.
  void NoteLaunch(std::string_view command_line, int java_release);
  // The Java release the server's own start-up lines name, a first guess
  // while nothing else is known.
  void NoteJavaRelease(int release);
  // The output shows the run is in `e`; the first such evidence decides.
  void NoteOutput(RunEncoding e);
  void NoteUtf8Line() { NoteOutput(RunEncoding::kUtf8); }
  // The run's encoding as known or guessed.
  RunEncoding Run() const;
  // Known from the launch line or the output, not only guessed.
  bool Decided() const;
  bool SeenUtf8Line() const { return Run() == RunEncoding::kUtf8; }
  // The console's line saying which encoding was chosen and why, once for
  // each change; empty when there is nothing new to say.
  std::string TakeNotice();

  // The command's bytes as the server is to read them (no line end added).
  std::string EncodeCommand(std::string_view text) const;

  // The code page texts are in. Tests may set another before a run starts.
  const platform::CodePage& CodePage() const { return *code_page_.load(); }
  void UseCodePage(const platform::CodePage& code_page) { code_page_.store(&code_page); }

 private:
  std::atomic<const platform::CodePage*> code_page_;
  std::atomic<int> output_{static_cast<int>(ConsoleEncodingMode::kAuto)};
  std::atomic<int> input_{static_cast<int>(ConsoleEncodingMode::kAuto)};
  // What is known of the run, and how surely: 0 nothing, 1 the Java
  // release, 2 the output, 3 the launch line.
  void Note(RunEncoding e, int level, std::string why);
  mutable std::mutex mutex_;
  RunEncoding run_ = RunEncoding::kUnknown;
  int level_ = 0;
  std::string notice_;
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
// above 0x7F. In "auto", bytes that nothing decides yet (valid both ways in
// a run of unknown encoding) wait for the rest of their line instead. An
// unfinished line longer than kMaxPendingLine is let out the same way, so a
// server that never ends its lines still shows its output. What comes out
// has no terminal sequences and no "§" codes (EscapeStripper).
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
  // The decision for a line in "auto": `utf8_part` and `cp_part` are its
  // whole characters as either encoding sees them. `sure` is cleared when
  // nothing decides it (the line is valid both ways, the run unknown).
  Decision AutoDecision(std::string_view utf8_part, std::string_view cp_part, bool* sure = nullptr);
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
