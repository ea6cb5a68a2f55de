#include "tools/log_window.h"

#include <algorithm>

namespace vestrant {

void LineIndex::Clear() {
  starts_.clear();
  starts_.shrink_to_fit();
  after_cr_ = false;
}

void LineIndex::Append(std::size_t offset, std::string_view text) {
  std::size_t i = 0;
  if (after_cr_ && !text.empty() && text[0] == '\n') {
    // The "\r" before ended this line already: its line starts after the "\n".
    starts_.back() = offset + 1;
    i = 1;
  }
  after_cr_ = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      starts_.push_back(offset + i + 1);
    } else if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      starts_.push_back(offset + i + 1);
      if (i + 1 == text.size() && text[i] == '\r') after_cr_ = true;
    }
  }
}

TextPlace LineIndex::PlaceOf(std::size_t offset) const {
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
  const std::size_t line = static_cast<std::size_t>(after - starts_.begin());
  return {line, offset - (line == 0 ? 0 : starts_[line - 1])};
}

LogWindow::LogWindow(LogViewer& viewer, Ui& ui, TickTimer& feed_timer)
    : viewer_(viewer), ui_(ui), feed_timer_(feed_timer) {
  feed_timer_.SetHandler([this] { Feed(); });
}

LogWindow::~LogWindow() { viewer_.Close(); }

void LogWindow::Open() {
  ui_.ShowDialog(logview::kWindow);
  open_ = false;
  viewer_.Close();
  feed_timer_.Stop();
  shown_ = 0;
  lines_.Clear();
  files_.clear();
  current_ = -1;
}

void LogWindow::OnShown() {
  open_ = true;
  files_ = viewer_.Files();
  std::vector<std::string> rows;
  for (const LogFileEntry& f : files_) rows.push_back(LogFileLabel(f));
  ui_.SetItems(logview::kFileList, rows);
  if (files_.empty()) {
    ui_.SetText(logview::kStatus, std::string(logview::kNoLogs));
    return;
  }
  ui_.SetCurrentIndex(logview::kFileList, 0);
  OnFileChosen(0);
}

void LogWindow::OnFileChosen(int row) {
  if (!open_ || row < 0 || row >= static_cast<int>(files_.size())) return;
  current_ = row;
  search_from_ = 0;
  const LogFileEntry& entry = files_[static_cast<std::size_t>(row)];
  const std::string reading = std::string(logview::kReading) + entry.name + " ";
  viewer_.Open(entry, LogViewer::Events{.cleared =
                                            [this] {
                                              lines_.Clear();
                                              shown_ = 0;
                                              done_status_.clear();
                                              feed_timer_.Stop();
                                              ui_.SetText(logview::kContent, "");
                                            },
                                        .appended = [this](std::string_view text) { OnAppended(text); },
                                        .progress =
                                            [this, reading](int percent) {
                                              ui_.SetText(logview::kStatus, reading + std::to_string(percent) + "%");
                                            },
                                        .finished = [this](const std::string& error) { OnFinished(error); }});
  if (viewer_.Loading()) ui_.SetText(logview::kStatus, reading + "0%");
}

void LogWindow::OnAppended(std::string_view text) {
  lines_.Append(viewer_.Text().size() - text.size(), text);
  if (!feed_timer_.Running()) feed_timer_.Start();
}

void LogWindow::OnFinished(const std::string& error) {
  done_status_ = !error.empty()  ? error
                 : current_ >= 0 ? LogFileLabel(files_[static_cast<std::size_t>(current_)])
                                 : std::string();
  if (shown_ == viewer_.Text().size()) ui_.SetText(logview::kStatus, done_status_);
}

void LogWindow::ShowUpTo(std::size_t end) {
  const std::string& text = viewer_.Text();
  end = std::min(end, text.size());
  if (end <= shown_) return;
  ui_.AppendText(logview::kContent, text.substr(shown_, end - shown_));
  shown_ = end;
  if (shown_ < text.size()) return;
  // Caught up: the next text read starts the timer again.
  feed_timer_.Stop();
  if (!viewer_.Loading()) ui_.SetText(logview::kStatus, done_status_);
}

void LogWindow::Feed() {
  const std::string& text = viewer_.Text();
  if (!open_ || shown_ >= text.size()) {
    feed_timer_.Stop();
    return;
  }
  // Whole lines: a "\r\n" is never parted between two pieces.
  std::size_t end = shown_ + logview::kFeedBytes;
  if (end < text.size()) {
    const std::size_t line_end = text.find('\n', end);
    end = line_end == std::string::npos ? text.size() : line_end + 1;
  }
  ShowUpTo(end);
}

void LogWindow::FindNext() {
  if (!open_) return;
  const std::string needle = ui_.Text(logview::kSearchBox);
  if (needle.empty()) {
    ui_.SetText(logview::kStatus, std::string(logview::kNoSearchText));
    return;
  }
  const SearchHit hit = viewer_.FindNext(needle, search_from_);
  if (!hit.found) {
    ui_.SetText(logview::kStatus, std::string(logview::kNotFound) + needle);
    ui_.Beep();
    return;
  }
  search_from_ = hit.offset + hit.length;
  // A match the box does not show yet: the text up to its line first.
  if (hit.offset + hit.length > shown_) {
    const std::size_t line_end = viewer_.Text().find('\n', hit.offset + hit.length);
    ShowUpTo(line_end == std::string::npos ? viewer_.Text().size() : line_end + 1);
  }
  const TextPlace place = lines_.PlaceOf(hit.offset);
  ui_.SelectLineText(logview::kContent, place.line, place.column, hit.length);
  ui_.SetText(logview::kStatus, std::string(logview::kFoundAtLine) + std::to_string(place.line + 1) +
                                    std::string(logview::kLineSuffix) +
                                    (hit.wrapped ? std::string(logview::kWrappedSuffix) : std::string()));
}

void LogWindow::Close() { ui_.CloseDialog(logview::kWindow); }

}  // namespace vestrant
