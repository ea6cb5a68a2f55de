#include "server/console_text.h"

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
  if (!platform::NarrowIsUtf8() || !HasInvisibleCharacters(bytes)) return {};
  return EscapeInvisibleCharacters(bytes);
}
}  // namespace

void ConsoleText::Append(std::string_view bytes) {
  if (bytes.empty()) return;
  const std::string visible = Visible(bytes);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    text_.append(visible.empty() ? bytes : std::string_view(visible));
  }
  RequestRefresh();
}

void ConsoleText::Set(std::string_view bytes) {
  const std::string visible = Visible(bytes);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    text_.assign(visible.empty() ? bytes : std::string_view(visible));
    ++generation_;
  }
  RequestRefresh();
}

void ConsoleText::ClearIfFull(std::size_t limit) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (text_.size() < limit) return;
    text_.clear();
    ++generation_;
  }
  RequestRefresh();
}

std::string ConsoleText::Snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return text_;
}

std::size_t ConsoleText::Size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return text_.size();
}

void ConsoleText::RequestRefresh() {
  if (refresh_requested_.exchange(true)) return;
  poster_.Post([this] {
    if (!refresh_timer_.Running()) refresh_timer_.Start();
  });
}

void ConsoleText::Refresh() {
  refresh_requested_.store(false);
  std::string update;
  bool replace = false;
  bool complete = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const bool utf8 = platform::NarrowIsUtf8();
    if (generation_ == shown_generation_ && text_.size() >= shown_size_) {
      std::string_view fresh = std::string_view(text_).substr(shown_size_);
      update.assign(fresh.substr(0, WholeCharactersPrefix(fresh, utf8)));
      shown_size_ += update.size();
    } else {
      replace = true;
      update.assign(text_, 0, WholeCharactersPrefix(text_, utf8));
      shown_generation_ = generation_;
      shown_size_ = update.size();
    }
    complete = shown_size_ == text_.size();
  }
  if (replace) {
    ui_.SetText(console_page::kConsole, update);
  } else if (!update.empty()) {
    ui_.AppendText(console_page::kConsole, update);
  }
  // Stay on while half a character waits for the rest of it.
  if (complete && !refresh_requested_.load()) refresh_timer_.Stop();
}

}  // namespace vestrant
