/*
 * Shows what ConnectionInfo gathers in a modal window and copies the chosen address to the
 * clipboard. Open stays in ShowDialog until the window is closed; OnShown meanwhile sets open_ and
 * starts a refresh, whose results reach Show. Show keeps them in texts_, from which the copy
 * methods read, and ignores results that come after the window has closed.
 */
#include "tools/connection_window.h"

namespace vestrant {

ConnectionWindow::ConnectionWindow(ConnectionInfo& info, Ui& ui) : info_(info), ui_(ui) {}

void ConnectionWindow::Open() {
  texts_ = {};
  ui_.ShowDialog(connection::kWindow);
  // Results still on their way find no window.
  open_ = false;
}

void ConnectionWindow::OnShown() {
  open_ = true;
  Refresh();
  if (on_opened_) on_opened_();
}

void ConnectionWindow::Refresh() {
  ui_.SetEnabled(connection::kCopyPublic, false);
  ui_.SetText(connection::kPublicBox, std::string(connection::kLookingUp));
  info_.Refresh([this](const ConnectionTexts& texts) { Show(texts); });
}

void ConnectionWindow::Show(const ConnectionTexts& texts) {
  if (!open_) return;
  texts_ = texts;
  if (texts.lan.empty()) {
    ui_.SetItems(connection::kLanList, {std::string(connection::kNoLanAddress)});
    ui_.SetCurrentIndex(connection::kLanList, -1);
  } else {
    ui_.SetItems(connection::kLanList, texts.lan);
    ui_.SetCurrentIndex(connection::kLanList, 0);
  }
  ui_.SetEnabled(connection::kCopyLan, !texts.lan.empty());
  ui_.SetText(connection::kPublicBox, texts.public_text);
  ui_.SetEnabled(connection::kCopyPublic, texts.public_found);
}

void ConnectionWindow::Copy(const std::string& text) {
  ui_.CopyToClipboard(text);
  ui_.ShowNotice(std::string(connection::kCopied) + text);
}

void ConnectionWindow::CopyLan() {
  if (texts_.lan.empty()) return;
  int row = ui_.CurrentIndex(connection::kLanList);
  // A row outside the list, such as -1, falls back to the first address, which exists because an
  // empty list has returned above.
  if (row < 0 || row >= static_cast<int>(texts_.lan.size())) row = 0;
  Copy(texts_.lan[static_cast<std::size_t>(row)]);
}

void ConnectionWindow::CopyPublic() {
  if (texts_.public_found) Copy(texts_.public_text);
}

void ConnectionWindow::Close() { ui_.CloseDialog(connection::kWindow); }

void ConnectionWindow::LookUpPublicAddress() {
  ui_.SetText(connection::kPublicIpLabel, std::string(connection::kLookingUp));
  // open_ is not asked here: the label belongs to the monitor page, not to the window.
  info_.LookUpPublicAddress([this](const std::string& text) { ui_.SetText(connection::kPublicIpLabel, text); });
}

}  // namespace vestrant
