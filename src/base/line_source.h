#pragma once
// What a line view (ControlKind::kLineView) shows: lines asked for by
// number, only those on screen, so a text of any length costs what the
// visible lines cost. Every call is made on the GUI thread.
#include <cstddef>
#include <string>
#include <vector>

#include "base/ui.h"

namespace vestrant {

struct ShownLine {
  std::string text;  // system code page, without a line end
  bool coloured = false;
  Rgb colour;  // the text's colour when `coloured`, else the view's own
};

class LineSource {
 public:
  virtual ~LineSource() = default;
  virtual std::size_t LineCount() const = 0;
  // Lines [first, first + count) that exist.
  virtual std::vector<ShownLine> Lines(std::size_t first, std::size_t count) const = 0;
};

}  // namespace vestrant
