#pragma once
// Terminal control sequences and Minecraft's "§" formatting codes in the
// server's output: a console box shows neither, so they are taken out before
// the translation, the detections and the box see the text.
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace vestrant {

// Takes out, from successive pieces of code-page text:
// - ANSI sequences: CSI (ESC [ ... final byte: colours, cursor moves), OSC
//   (ESC ] ... BEL or ESC \: window titles; one left open ends with its
//   line), the other two- and three-byte ESC sequences, and a lone ESC;
// - "§" followed by a formatting code (0-9, a-f, k-o, r, x, either case).
// A move to the first column (ESC [ G, ESC [ 1 G) drops what the same piece
// holds of the current line before it, as a terminal overwrites it.
// A sequence or code cut at the end of a piece waits for the next one, and
// so do the spaces that end a piece in the middle of a line.
class EscapeStripper {
 public:
  // Appends `text` less its sequences to `out`. `code_page` is what `text`
  // is in (it names the bytes of "§" and where characters start).
  void Strip(std::string_view text, const platform::CodePage& code_page, std::string& out);
  // The end of the output: the spaces or "§" still waiting go out, a
  // sequence still cut is dropped.
  void Finish(std::string& out);
  bool HasHeld() const { return !held_.empty(); }

  // A sequence longer than this is not one: its ESC is dropped, the rest
  // shown.
  static constexpr std::size_t kMaxSequence = 256;

 private:
  std::string held_;
  const platform::CodePage* section_for_ = nullptr;
  std::string section_;  // "§" in section_for_
};

}  // namespace vestrant
