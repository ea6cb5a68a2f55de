/*
 * Drives a dialog that lists log files, shows the lines of the chosen one and steps through search
 * matches in it. Choosing a file hands it to the viewer; timer ticks then poll the viewer through
 * Feed until OnFinished ends the reading, while the view pulls its text through Lines. A search
 * goes from Find to OnFound, which records the match the next Find starts from. Reading and
 * searching share one status text, and progress updates leave it alone while a search runs.
 */
#include "tools/log_window.h"

#include <algorithm>

namespace vestrant {

LogWindow::LogWindow(LogViewer& viewer, Ui& ui, TickTimer& feed_timer)
    : viewer_(viewer), ui_(ui), feed_timer_(feed_timer) {
  feed_timer_.SetHandler([this] { Feed(); });
}

LogWindow::~LogWindow() { viewer_.Close(); }

void LogWindow::Open() {
  ui_.ShowDialog(logview::kWindow);
  // Cleared before the rest of the teardown, so that a late Feed or SearchEnded no longer touches
  // the controls of the closed dialog.
  open_ = false;
  viewer_.Close();
  feed_timer_.Stop();
  shown_lines_ = 0;
  files_.clear();
  current_ = -1;
  have_match_ = false;
}

void LogWindow::OnShown() {
  open_ = true;
  ui_.SetLineSource(logview::kContent, this);
  ui_.SetEnabled(logview::kStopSearchButton, false);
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
  // The recorded match belongs to the file shown before; without it the next search starts from
  // the beginning or the end of the new one.
  have_match_ = false;
  SearchEnded();
  const LogFileEntry& entry = files_[static_cast<std::size_t>(row)];
  reading_ = std::string(logview::kReading) + entry.name + " ";
  done_status_.clear();
  viewer_.Open(entry, LogViewer::Events{.cleared =
                                            [this] {
                                              shown_lines_ = 0;
                                              ui_.LinesChanged(logview::kContent, false);
                                            },
                                        .finished = [this](const std::string& error) { OnFinished(error); }});
  // If the reading is already over when Open returns, OnFinished may have set the final status,
  // which "0%" would overwrite, and no ticks are needed.
  if (viewer_.Loading()) {
    ui_.SetText(logview::kStatus, reading_ + "0%");
    feed_timer_.Start();
  }
}

void LogWindow::Feed() {
  if (!open_) {
    feed_timer_.Stop();
    return;
  }
  // shown_lines_ is the count last reported to the view, so a tick without new lines causes no
  // redraw.
  if (viewer_.Lines() != shown_lines_) {
    shown_lines_ = viewer_.Lines();
    ui_.LinesChanged(logview::kContent, false);
  }
  if (!viewer_.Loading()) {
    feed_timer_.Stop();
    return;
  }
  if (!viewer_.Searching()) ui_.SetText(logview::kStatus, reading_ + std::to_string(viewer_.Percent()) + "%");
}

void LogWindow::OnFinished(const std::string& error) {
  feed_timer_.Stop();
  // The timer is stopped now, so lines added since its last tick have to be reported here.
  shown_lines_ = viewer_.Lines();
  ui_.LinesChanged(logview::kContent, false);
  done_status_ = !error.empty()  ? error
                 : current_ >= 0 ? LogFileLabel(files_[static_cast<std::size_t>(current_)])
                                 : std::string();
  if (!viewer_.Searching()) ui_.SetText(logview::kStatus, done_status_);
}

std::vector<ShownLine> LogWindow::Lines(std::size_t first, std::size_t count) const {
  std::vector<ShownLine> out;
  for (std::string& text : viewer_.Read(first, count)) {
    ShownLine line;
    line.text = std::move(text);
    out.push_back(std::move(line));
  }
  return out;
}

void LogWindow::Find(bool forward) {
  if (!open_) return;
  const std::string needle = ui_.Text(logview::kSearchBox);
  if (needle.empty()) {
    ui_.SetText(logview::kStatus, std::string(logview::kNoSearchText));
    return;
  }
  if (current_ < 0) {
    OnFound(needle, forward, {});
    return;
  }
  // Pressed again while the search runs: one more step once it is found.
  if (viewer_.Searching() && needle == searching_for_ && forward == searching_forward_) {
    ++pending_steps_;
    return;
  }
  pending_steps_ = 0;
  searching_for_ = needle;
  searching_forward_ = forward;
  std::size_t line = 0, column = 0;
  // After a match at column 10 of length 4, a forward search starts at 14, past the match, and a
  // backward one at 10.
  if (have_match_) {
    line = match_line_;
    column = forward ? match_column_ + match_length_ : match_column_;
  } else if (!forward) {
    // Backward from nothing found yet: from the end.
    line = static_cast<std::size_t>(-1);
  }
  ui_.SetEnabled(logview::kStopSearchButton, true);
  ui_.SetText(logview::kStatus, std::string(logview::kSearching) + needle);
  viewer_.Search(needle, line, column, forward,
                 [this, needle, forward](const LogViewer::SearchResult& result) { OnFound(needle, forward, result); });
}

void LogWindow::OnFound(const std::string& needle, bool forward, const LogViewer::SearchResult& result) {
  // SearchEnded zeroes pending_steps_, so the queued presses are saved first.
  const int pending = pending_steps_;
  SearchEnded();
  if (!result.found) {
    ui_.SetText(logview::kStatus, std::string(logview::kNotFound) + needle);
    ui_.Beep();
    return;
  }
  have_match_ = true;
  match_line_ = result.line;
  // The raw column and length are what the next search resumes from; the plain pair goes to the
  // view for the selection.
  match_column_ = result.raw_column;
  match_length_ = result.raw_length;
  ui_.SelectLineText(logview::kContent, result.line, result.column, result.length);
  const std::string_view wrapped = !result.wrapped ? std::string_view()
                                   : forward       ? logview::kWrappedSuffix
                                                   : logview::kWrappedBackSuffix;
  ui_.SetText(logview::kStatus, std::string(logview::kFoundAtLine) + std::to_string(result.line + 1) +
                                    std::string(logview::kLineSuffix) + std::string(wrapped));
  // Find resets the counter, so the rest is stored after it. With two queued presses, this match
  // starts another search and leaves 1, and the next match starts the last one and leaves 0. If
  // the text in the search box has changed, the queued presses are dropped.
  if (pending > 0 && ui_.Text(logview::kSearchBox) == needle) {
    Find(forward);
    pending_steps_ = pending - 1;
  }
}

// The last recorded match is kept, so a later Find goes on from it.
void LogWindow::StopSearch() {
  if (!viewer_.Searching()) return;
  viewer_.StopSearch();
  SearchEnded();
  ui_.SetText(logview::kStatus, std::string(logview::kSearchStopped));
}

void LogWindow::SearchEnded() {
  pending_steps_ = 0;
  if (open_) ui_.SetEnabled(logview::kStopSearchButton, false);
}

// Ends only the search and the dialog; Open does the remaining cleanup once ShowDialog returns.
void LogWindow::Close() {
  viewer_.StopSearch();
  ui_.CloseDialog(logview::kWindow);
}

}  // namespace vestrant
