/*
 * Keeps the console's newest lines and lets the view fetch the ones it draws. Text enters through
 * Append or AppendServer; Add cuts it into lines, classifies them and trims the oldest under the
 * mutex. RequestRefresh then gets the timer started through the poster, and its tick, Refresh,
 * tells the view to read again through LineCount and Lines.
 */
#include "server/console_text.h"

#include <algorithm>

#include "base/text.h"
#include "platform/codepage.h"

namespace vestrant {

ConsoleText::ConsoleText(Ui& ui, Poster& poster, TimerRegistry& timers)
    : ui_(ui), poster_(poster), refresh_timer_(timers, "控制台刷新时钟", kRefreshMs) {
  refresh_timer_.SetHandler([this] { Refresh(); });
}

namespace {
// The server's output is made visible as it is decoded; the manager's own
// lines name files and folders a world brought along (a backup's skipped
// files), which on a UTF-8 system are made visible here. GBK holds none of
// these characters.
std::string Visible(std::string_view bytes) {
  // An empty result means there is nothing to escape; Append then uses the original bytes and
  // saves a copy.
  if (!platform::NarrowIsUtf8() || !HasInvisibleCharacters(bytes)) return {};
  return EscapeInvisibleCharacters(bytes);
}

// A line's text without its line end.
std::string_view Body(std::string_view bytes) {
  if (bytes.ends_with("\n")) bytes.remove_suffix(1);
  if (bytes.ends_with("\r")) bytes.remove_suffix(1);
  return bytes;
}
}  // namespace

void ConsoleText::Append(std::string_view bytes) {
  if (bytes.empty()) return;
  // Must outlive the call to Add, which gets only a view of it.
  const std::string visible = Visible(bytes);
  Add(visible.empty() ? bytes : std::string_view(visible), true);
}

void ConsoleText::AppendServer(std::string_view bytes) {
  if (bytes.empty()) return;
  Add(bytes, false);
}

void ConsoleText::Add(std::string_view bytes, bool own) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    bytes_ += bytes.size();
    while (!bytes.empty()) {
      // Text without a line end leaves its line open for the next piece: "ab" and then "c\nd" give
      // the lines "abc\n" and "d". An open line keeps the `own` of the piece that began it,
      // whoever continues it.
      if (lines_.empty() || Ended(lines_.back())) lines_.push_back(Line{{}, ConsoleLineKind::kPlain, own});
      Line& line = lines_.back();
      const std::size_t nl = bytes.find('\n');
      const std::size_t take = nl == std::string_view::npos ? bytes.size() : nl + 1;
      line.bytes.append(bytes.substr(0, take));
      bytes.remove_prefix(take);
      // The kind follows the line's text so far; the one before it is settled.
      const ConsoleLineKind previous = lines_.size() > 1 ? lines_[lines_.size() - 2].kind : ConsoleLineKind::kPlain;
      line.kind = line.own ? ConsoleLineKind::kOwn : ClassifyServerLine(Body(line.bytes), previous);
    }
    Trim();
  }
  // Outside the lock, so the poster is never called with the mutex held.
  RequestRefresh();
}

// The caller holds `mutex_`. As `max_lines_` is at least 1, the newest line always stays.
void ConsoleText::Trim() {
  while (lines_.size() > max_lines_) {
    bytes_ -= lines_.front().bytes.size();
    lines_.pop_front();
  }
}

void ConsoleText::Set(std::string_view bytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
    bytes_ = 0;
  }
  // Append returns at once on empty text and would ask for no refresh, leaving the old lines on
  // screen. The lock is released by now because Add takes the same mutex, which can't be locked
  // twice by one thread.
  if (bytes.empty()) {
    RequestRefresh();
    return;
  }
  Append(bytes);
}

void ConsoleText::SetMaxLines(std::size_t lines) {
  std::lock_guard<std::mutex> lock(mutex_);
  max_lines_ = std::max<std::size_t>(lines, 1);
  Trim();
}

std::string ConsoleText::Snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string out;
  out.reserve(bytes_);
  for (const Line& line : lines_) out += line.bytes;
  return out;
}

std::size_t ConsoleText::Size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_;
}

std::size_t ConsoleText::LineCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_.size();
}

std::vector<ShownLine> ConsoleText::Lines(std::size_t first, std::size_t count) const {
  std::vector<ShownLine> out;
  std::lock_guard<std::mutex> lock(mutex_);
  const bool utf8 = platform::NarrowIsUtf8();
  // A `first` past the end gives an empty result, which can happen when lines were trimmed since
  // the view last counted them.
  for (std::size_t i = first; i < lines_.size() && out.size() < count; ++i) {
    const Line& line = lines_[i];
    ShownLine shown;
    std::string_view body = Body(line.bytes);
    // Half a character waits for the rest of it.
    if (!Ended(line)) body = body.substr(0, WholeCharactersPrefix(body, utf8));
    shown.text.assign(body);
    if (const std::optional<Rgb> colour = ColourOf(line.kind)) {
      shown.coloured = true;
      shown.colour = *colour;
    }
    out.push_back(std::move(shown));
  }
  return out;
}

void ConsoleText::RequestRefresh() {
  // Only the first request since the last Refresh posts anything, so a burst of output costs one
  // post.
  if (refresh_requested_.exchange(true)) return;
  poster_.Post([this] {
    if (!refresh_timer_.Running()) refresh_timer_.Start();
  });
}

void ConsoleText::Refresh() {
  // Cleared before the view is told: text added during the update sets it again, and the check at
  // the end then keeps the timer running. Cleared afterwards, that request would be lost.
  refresh_requested_.store(false);
  if (!attached_) {
    attached_ = true;
    ui_.SetLineSource(console_page::kConsole, this);
  }
  ui_.LinesChanged(console_page::kConsole, true);
  if (!refresh_requested_.load()) refresh_timer_.Stop();
}

}  // namespace vestrant
