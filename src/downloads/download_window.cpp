/*
 * Runs the dialog that lists server versions, shows the Java a version needs and fetches the
 * chosen one into the run directory. Control events set up in DescribeDownloadWindow reach the
 * handlers, which hand slow work to downloader_ and return at once; the answers come back later as
 * callbacks. Since the window can be closed or asked something else in the meantime, list and Java
 * answers are checked against open_ and a round number. A download runs from StartDownload through
 * OnResolved and OnFinished to EndBusy, and busy_ keeps the choices locked for that whole stretch.
 */
#include "downloads/download_window.h"

#include <cmath>
#include <deque>

#include "config/settings_controls.h"
#include "platform/fs.h"

namespace vestrant {

namespace dw = download_window;
using downloads::Flavor;

namespace {

// Megabytes with one decimal, without the locale's say.
std::string Megabytes(double bytes) {
  // Rounding to whole tenths before splitting lets the carry reach the integer part: 1.96 MB gives
  // 19.6, rounds to 20 and prints "2.0".
  const long long tenths = std::llround(bytes * 10.0 / (1024.0 * 1024.0));
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string JavaInUseText(const JavaInUse& java) {
  // The path is tested first because an empty one means no Java at all, whatever feature says. A
  // path with feature 0 is a Java that exists but whose version is unknown.
  if (java.path.empty()) return "未找到 Java";
  if (java.feature <= 0) return "Java 版本未知（" + java.path + "）";
  return "Java " + std::to_string(java.feature) + "（" + java.path + "）";
}

}  // namespace

std::string DownloadProgressText(std::uint64_t received, std::uint64_t total, double bytes_per_second) {
  return "已下载 " + Megabytes(static_cast<double>(received)) + " / " + Megabytes(static_cast<double>(total)) +
         " MB，" + Megabytes(bytes_per_second) + " MB/s";
}

std::string JavaNeedText(int need, const JavaInUse& java) {
  const std::string now = "当前：" + JavaInUseText(java);
  if (need <= 0) return "未注明所需的 Java；" + now;
  return "需要 Java " + std::to_string(need) + "；" + now;
}

// An unknown need, or a Java of unknown version, gives no question, since there is nothing to
// compare. With a need of 21, feature 17 asks, while 21 and 0 do not; a missing Java asks for any
// known need.
std::string JavaTooOldQuestion(int need, const JavaInUse& java) {
  if (need <= 0) return {};
  if (java.path.empty()) {
    return "此版本需要 Java " + std::to_string(need) +
           "，但没有找到 Java，下载后服务器可能无法启动。\r\n是否继续下载？";
  }
  if (java.feature <= 0 || java.feature >= need) return {};
  return "此版本需要 Java " + std::to_string(need) + "，当前使用的是 " + JavaInUseText(java) +
         "，下载后服务器可能无法启动。\r\n是否继续下载？";
}

std::string ReplaceQuestion(std::string_view name) { return "运行目录中已有 " + std::string(name) + "，是否替换？"; }

std::string DownloadDoneText(std::string_view name) {
  return "下载完成：" + std::string(name) + std::string(dw::kDoneSuffix);
}

// dir_ copies the path and downloader_ then takes the parameter itself. This relies on dir_ being
// declared before downloader_, as members are built in declaration order.
DownloadWindow::DownloadWindow(Settings& settings, std::string dir, Ui& ui, Poster& poster, Hooks hooks)
    : settings_(settings),
      dir_(dir),
      ui_(ui),
      hooks_(std::move(hooks)),
      downloader_(settings, std::move(dir), poster) {}

void DownloadWindow::Open() { ui_.ShowDialog(dw::kWindow); }

// The Java in use and the source are read afresh at each opening, while flavor_ keeps the choice
// of the last one. RequestList comes last: it resets the list and sets which controls are enabled.
void DownloadWindow::OnShown() {
  open_ = true;
  // Without the hook java_ has an empty path, which the texts show as no Java found.
  java_ = hooks_.java_in_use ? hooks_.java_in_use() : JavaInUse{};
  const downloads::DownloadConfig config = downloads::ReadDownloadConfig(settings_);
  ui_.SetCurrentIndex(dw::kSource, config.source == downloads::VanillaSource::kMirror ? 1 : 0);
  ui_.SetFillColor(dw::kProgressTrack, dw::kTrackColour);
  ui_.SetFillColor(dw::kProgressBar, dw::kBarColour);
  SetBar(0, 0);
  ui_.SetText(dw::kJavaLine, "");
  ShowFlavor();
  RequestList();
}

void DownloadWindow::ShowFlavor() {
  ui_.SetChecked(dw::kVanilla, flavor_ == Flavor::kVanilla);
  ui_.SetChecked(dw::kPaper, flavor_ == Flavor::kPaper);
}

// Works out every enabled state from busy_, chosen_ and flavor_, so it has to run after a change
// to one of them or the controls show the old state.
void DownloadWindow::ShowIdle() {
  ui_.SetEnabled(dw::kVanilla, !busy_);
  ui_.SetEnabled(dw::kPaper, !busy_);
  // The mirror serves the vanilla files only.
  ui_.SetEnabled(dw::kSource, !busy_ && flavor_ == Flavor::kVanilla);
  ui_.SetEnabled(dw::kVersions, !busy_);
  ui_.SetEnabled(dw::kDownload, !busy_ && !chosen_.empty());
  ui_.SetEnabled(dw::kCancel, busy_);
}

void DownloadWindow::RequestList() {
  const unsigned round = ++list_round_;
  // The selection goes away with the list, so a Java answer still on its way for it must not write
  // into the cleared line.
  ++java_round_;
  versions_.clear();
  chosen_.clear();
  ui_.SetItems(dw::kVersions, {});
  ui_.SetCurrentIndex(dw::kVersions, -1);
  ui_.SetText(dw::kJavaLine, "");
  ui_.SetText(dw::kProgressText, std::string(dw::kListing));
  ShowIdle();
  downloader_.ListVersions(flavor_, [this, round](const downloads::VersionListResult& result) {
    // Two quick requests may get rounds 4 and 5; the answer to 4 then finds list_round_ at 5 and
    // is dropped, in whichever order they arrive.
    if (!open_ || round != list_round_) return;
    versions_ = result.versions;
    ui_.SetItems(dw::kVersions, versions_);
    // The error takes the place of the listing notice; an empty one simply clears it.
    ui_.SetText(dw::kProgressText, result.error);
    ShowIdle();
  });
}

void DownloadWindow::OnFlavorChosen(Flavor flavor) {
  if (busy_) {
    // The click may already have flipped the box, so both are set back to the flavor being
    // downloaded.
    ShowFlavor();
    return;
  }
  const bool changed = flavor != flavor_;
  flavor_ = flavor;
  // A click on the checked one leaves it checked.
  ShowFlavor();
  // Choosing the same flavor again keeps the list and the selected version.
  if (changed) RequestList();
}

void DownloadWindow::OnSourceChosen(int index) {
  if (index < 0 || index > 1 || busy_) return;
  const auto source = index == 1 ? downloads::VanillaSource::kMirror : downloads::VanillaSource::kOfficial;
  if (!downloads::SaveVanillaSource(settings_, source)) {
    ui_.MessageBox("无法保存设置：" + settings_.FilePath(), "", mb::kOk | mb::kIconError);
  }
  // The needs were learned from the previous source, so they are looked up anew from the new one.
  java_needs_.clear();
  if (flavor_ == Flavor::kVanilla) RequestList();
}

void DownloadWindow::OnVersionChosen(int row) {
  // RequestList sets the index to -1 for no selection; a row outside the current list is ignored
  // as well.
  if (busy_ || row < 0 || row >= static_cast<int>(versions_.size())) return;
  chosen_ = versions_[static_cast<std::size_t>(row)];
  ShowIdle();
  ShowJavaLine();
}

// Needs already known from a lookup or from Resolve are shown at once; otherwise the lookup goes
// by version name alone, whichever flavor is chosen.
void DownloadWindow::ShowJavaLine() {
  if (auto known = java_needs_.find(chosen_); known != java_needs_.end()) {
    ui_.SetText(dw::kJavaLine, JavaNeedText(known->second, java_));
    return;
  }
  ui_.SetText(dw::kJavaLine, std::string(dw::kReadingJava));
  // When two lookups overlap, the later one has the higher number and the earlier answer is
  // dropped.
  const unsigned round = ++java_round_;
  const std::string id = chosen_;
  downloader_.LookUpJavaNeed(id, [this, round, id](const downloads::JavaNeedResult& result) {
    if (!open_ || round != java_round_) return;
    if (!result.error.empty()) {
      // A failure is not stored, so choosing the version again makes another attempt.
      ui_.SetText(dw::kJavaLine, "无法读取所需的 Java：" + result.error);
      return;
    }
    // Stored under the id that was asked for, not under chosen_, which may have moved on since.
    java_needs_[id] = result.java_major;
    ui_.SetText(dw::kJavaLine, JavaNeedText(result.java_major, java_));
  });
}

void DownloadWindow::StartDownload() {
  if (busy_ || chosen_.empty()) return;
  // Set before the request goes out, so a second click during resolving returns at the check
  // above.
  busy_ = true;
  cancel_asked_ = false;
  SetBar(0, 0);
  ui_.SetText(dw::kProgressText, std::string(dw::kResolving));
  ShowIdle();
  downloader_.Resolve(flavor_, chosen_, [this](const downloads::ResolveResult& result) { OnResolved(result); });
}

void DownloadWindow::OnResolved(const downloads::ResolveResult& result) {
  // Cancelling does not interrupt a running Resolve, which watches another flag, so the wish is
  // honoured when its answer arrives. It has to be caught before Download, which starts with a
  // fresh cancel flag and would not see it.
  if (!open_ || cancel_asked_) {
    EndBusy(std::string(downloads::kCancelledText));
    return;
  }
  if (!result.error.empty()) {
    // The window is unlocked before the box opens, so it does not stay busy while the message
    // waits to be read.
    EndBusy(result.error);
    ui_.MessageBox(result.error, std::string(dw::kTitle), mb::kOk | mb::kIconWarning);
    return;
  }
  // Storing the need first lets ShowJavaLine find it in the map and write the line without another
  // lookup.
  java_needs_[chosen_] = result.java_major;
  ShowJavaLine();
  const std::string question = JavaTooOldQuestion(result.java_major, java_);
  if (!question.empty() &&
      ui_.MessageBox(question, std::string(dw::kTitle), mb::kYesNo | mb::kIconQuestion) != mb::kIdYes) {
    EndBusy("");
    return;
  }
  // Joined in the same way as in DownloadFile, so the existence test looks at the file that would
  // be replaced. An empty dir_ leaves the bare name, relative to the working directory.
  std::string path = dir_;
  if (!path.empty() && !path.ends_with(platform::PathSeparator())) path += platform::PathSeparator();
  path += result.file.name;
  if (platform::PathExists(path) && ui_.MessageBox(ReplaceQuestion(result.file.name), std::string(dw::kTitle),
                                                   mb::kYesNo | mb::kIconQuestion) != mb::kIdYes) {
    EndBusy("");
    return;
  }
  // The window may have been closed, or 取消 pressed, while a box was open.
  if (!open_ || cancel_asked_) {
    EndBusy(std::string(downloads::kCancelledText));
    return;
  }
  ui_.SetText(dw::kProgressText, DownloadProgressText(0, result.file.size, 0));
  // The returned bool needs no check: a refusal means another download is running, and busy_ is
  // held until OnFinished, which runs after the downloader has cleared its own flag.
  downloader_.Download(
      result.file, [this](const downloads::TransferProgress& p) { OnProgress(p); },
      [this](const downloads::TransferResult& r) { OnFinished(r); });
}

void DownloadWindow::OnProgress(const downloads::TransferProgress& progress) {
  // Progress posted before a cancel can still arrive after it and would overwrite the cancelling
  // text.
  if (!open_ || cancel_asked_) return;
  SetBar(progress.received, progress.total);
  ui_.SetText(dw::kProgressText, DownloadProgressText(progress.received, progress.total, progress.bytes_per_second));
}

// A finished file is handled before open_ or a cancel is considered: a cancel that comes too late
// still ends in kDone, with the file already in place. Other outcomes just end the busy state and,
// unless cancelled, show the message.
void DownloadWindow::OnFinished(const downloads::TransferResult& result) {
  using downloads::TransferOutcome;
  if (result.outcome == TransferOutcome::kDone) {
    // The file is there under its name: it becomes the server jar, window or not.
    std::string file = result.path;
    // Cuts at the last separator of either kind, so "srv/paper.jar" becomes "paper.jar"; a path
    // without one is kept whole.
    const std::size_t sep = file.find_last_of("/\\");
    if (sep != std::string::npos) file = file.substr(sep + 1);
    const std::string done = DownloadDoneText(file);
    // The setting is written first, so when that fails the launch settings in memory and the jar
    // name control keep the old name.
    if (!settings_.WriteSetting(cfg::kMain, cfg::kName, file)) {
      EndBusy("");
      ui_.MessageBox("文件已下载到 " + result.path + "，但无法保存设置：" + settings_.FilePath(), "",
                     mb::kOk | mb::kIconError);
      return;
    }
    settings_.Launch().name = file;
    ui_.SetText(settings_ui::kJarName, file);
    if (hooks_.append_console) hooks_.append_console("\r\n[开服器信息] " + done + "\r\n");
    EndBusy(done);
    ui_.ShowNotice(done);
    return;
  }
  EndBusy(result.message);
  // The user asked for this, so the text in the window is enough and no box opens.
  if (result.outcome == TransferOutcome::kCancelled) return;
  ui_.MessageBox(result.message, std::string(dw::kTitle),
                 mb::kOk | (result.outcome == TransferOutcome::kMismatch ? mb::kIconError : mb::kIconWarning));
}

// The flags are reset even when the window is closed; otherwise the next opening would find it
// busy for good. Only the control updates depend on open_.
void DownloadWindow::EndBusy(const std::string& text) {
  busy_ = false;
  cancel_asked_ = false;
  if (!open_) return;
  ui_.SetText(dw::kProgressText, text);
  ShowIdle();
}

void DownloadWindow::SetBar(std::uint64_t received, std::uint64_t total) {
  // A total of 0 gives an empty bar instead of a division by zero, and the minimum keeps the bar
  // inside its track. With 25 of 100 bytes the width is 0.25 * 488 = 122.
  const int width = total == 0 ? 0
                               : static_cast<int>(static_cast<double>(std::min(received, total)) /
                                                  static_cast<double>(total) * dw::kTrackWidth);
  ui_.SetWidth(dw::kProgressBar, width);
}

// This only asks: busy_ stays set until the worker's answer reaches EndBusy, so no new download
// can start while the old one is still stopping.
void DownloadWindow::CancelDownload() {
  if (!busy_) return;
  cancel_asked_ = true;
  downloader_.Cancel();
  if (open_) ui_.SetText(dw::kProgressText, std::string(dw::kCancelling));
}

void DownloadWindow::Close() {
  ui_.CloseDialog(dw::kWindow);
  // Called directly so the state is right whether or not CloseDialog raises the close event; a
  // second call returns at the open_ check.
  OnClosed();
}

void DownloadWindow::OnClosed() {
  if (!open_) return;
  // busy_ can outlast the closing until the answer arrives, and a window reopened before then
  // shows its choices locked.
  if (busy_) CancelDownload();
  open_ = false;
}

void AppendDownloadWindowSpecs(WindowSpec& spec, std::function<DownloadWindow*()> window) {
  std::deque<ControlSpec> added;  // stable while more are added
  DescribeDownloadWindow(
      [&added](ControlKind kind, ControlId id, ControlId parent, Rect rect, std::string caption) -> ControlSpec& {
        ControlSpec& c = added.emplace_back();
        c.id = id;
        c.kind = kind;
        c.parent = parent;
        c.rect = rect;
        c.caption = std::move(caption);
        return c;
      },
      std::move(window));
  // Copied once the description is complete, because handlers and flags are set through the
  // returned references after the adder has returned.
  spec.controls.insert(spec.controls.end(), added.begin(), added.end());
}

void DescribeDownloadWindow(const ControlAdder& adder, std::function<DownloadWindow*()> window) {
  using K = ControlKind;
  auto add = [&adder](K kind, ControlId id, ControlId parent, Rect rect, std::string caption = {}) -> ControlSpec& {
    return adder(kind, id, parent, rect, std::move(caption));
  };
  // Wraps a handler so that the window is looked up when the event fires, not when the description
  // is built. A missing function or a null window makes the event do nothing. The function is
  // captured by copy because the handlers outlive this call.
  auto call = [window](auto fn) {
    return [window, fn](auto... args) {
      if (DownloadWindow* w = window ? window() : nullptr) fn(*w, args...);
    };
  };
  ControlSpec& win = add(K::kWindow, dw::kWindow, kMainWindow, {0, 0, 520, 420}, std::string(dw::kTitle));
  win.on.shown = call([](DownloadWindow& w) { w.OnShown(); });
  win.on.close = call([](DownloadWindow& w) { w.OnClosed(); });
  // The first button is the one Enter presses.
  add(K::kButton, dw::kDownload, dw::kWindow, {188, 372, 100, 32}, "下载").on.click =
      call([](DownloadWindow& w) { w.StartDownload(); });
  ControlSpec& vanilla = add(K::kCheckBox, dw::kVanilla, dw::kWindow, {16, 12, 90, 26}, "原版");
  // The new state of the box is ignored: OnFlavorChosen sets both boxes from flavor_.
  vanilla.on.checked = call([](DownloadWindow& w, bool) { w.OnFlavorChosen(Flavor::kVanilla); });
  ControlSpec& paper = add(K::kCheckBox, dw::kPaper, dw::kWindow, {112, 12, 90, 26}, "Paper");
  paper.on.checked = call([](DownloadWindow& w, bool) { w.OnFlavorChosen(Flavor::kPaper); });
  add(K::kLabel, {}, dw::kWindow, {236, 16, 64, 20}, "下载源：").align = Align::kRight;
  ControlSpec& source = add(K::kComboBox, dw::kSource, dw::kWindow, {304, 12, 200, 28});
  // The order gives the indexes that OnShown sets and OnSourceChosen reads: 0 official, 1 mirror.
  for (std::string_view name : downloads::kSourceNames) source.items.emplace_back(name);
  source.on.select = call([](DownloadWindow& w, int index) { w.OnSourceChosen(index); });
  add(K::kLabel, {}, dw::kWindow, {16, 48, 488, 20}, "版本（正式版，新的在前）：");
  add(K::kListBox, dw::kVersions, dw::kWindow, {16, 70, 488, 200}).on.select =
      call([](DownloadWindow& w, int row) { w.OnVersionChosen(row); });
  add(K::kLabel, dw::kJavaLine, dw::kWindow, {16, 278, 488, 22});
  add(K::kLabel, dw::kProgressTrack, dw::kWindow, {16, 306, dw::kTrackWidth, 16});
  // Has the track's origin and starts at width 0; SetBar widens it up to kTrackWidth.
  add(K::kLabel, dw::kProgressBar, dw::kWindow, {16, 306, 0, 16});
  ControlSpec& text = add(K::kLabel, dw::kProgressText, dw::kWindow, {16, 328, 488, 40});
  text.word_wrap = true;
  ControlSpec& cancel = add(K::kButton, dw::kCancel, dw::kWindow, {296, 372, 100, 32}, "取消");
  // Nothing runs at first; ShowIdle takes over once the window is shown.
  cancel.enabled = false;
  cancel.on.click = call([](DownloadWindow& w) { w.CancelDownload(); });
  add(K::kButton, dw::kClose, dw::kWindow, {404, 372, 100, 32}, "关闭").on.click =
      call([](DownloadWindow& w) { w.Close(); });
}

}  // namespace vestrant
