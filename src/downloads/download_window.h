#pragma once
// The window "下载服务端" (opened from the resources page): the vanilla or
// Paper release versions, the Java a version needs next to the Java in use,
// and the download of the chosen one into the run directory, where it
// becomes the server jar ("[Vestrant] name").
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/poster.h"
#include "base/ui.h"
#include "base/window_spec.h"
#include "config/settings.h"
#include "downloads/downloader.h"

namespace vestrant {

namespace download_window {
inline constexpr ControlId kWindow{"下载服务端窗口"};
// Two check boxes that act as radio buttons: the rules keep exactly one checked.
inline constexpr ControlId kVanilla{"原版"};
inline constexpr ControlId kPaper{"Paper"};
inline constexpr ControlId kSource{"下载源"};
inline constexpr ControlId kVersions{"版本"};
inline constexpr ControlId kJavaLine{"所需Java"};
// The progress bar: a grey track and a bar whose width follows the download.
inline constexpr ControlId kProgressTrack{"下载进度条底"};
inline constexpr ControlId kProgressBar{"下载进度条"};
inline constexpr ControlId kProgressText{"下载进度"};
inline constexpr ControlId kDownload{"下载"};
inline constexpr ControlId kCancel{"取消下载"};
inline constexpr ControlId kClose{"关闭下载窗口"};
// On the resources page; opens the window.
inline constexpr ControlId kOpenButton{"下载服务端"};
inline constexpr std::string_view kTitle = "下载服务端";

inline constexpr int kTrackWidth = 488;
inline constexpr Rgb kTrackColour{225, 225, 225};
inline constexpr Rgb kBarColour{6, 176, 37};

inline constexpr std::string_view kListing = "正在读取版本列表…";
inline constexpr std::string_view kReadingJava = "正在读取所需的 Java…";
inline constexpr std::string_view kResolving = "正在读取下载信息…";
inline constexpr std::string_view kCancelling = "正在取消…";
inline constexpr std::string_view kDoneSuffix = "，已设为服务端文件。";
}  // namespace download_window

// The Java the manager would start the server with.
struct JavaInUse {
  int feature = 0;   // 8, 17, 21 ...; 0 when not known
  std::string path;  // empty when no Java was found
};

// "已下载 12.3 / 50.1 MB，2.1 MB/s".
std::string DownloadProgressText(std::uint64_t received, std::uint64_t total, double bytes_per_second);
// "需要 Java 21；当前：Java 17（/usr/bin/java）"; a need of 0 is one the files do not state.
std::string JavaNeedText(int need, const JavaInUse& java);
// The question before a download for a Java older than the need; empty when there is none to ask.
std::string JavaTooOldQuestion(int need, const JavaInUse& java);
std::string ReplaceQuestion(std::string_view name);
std::string DownloadDoneText(std::string_view name);

class DownloadWindow {
 public:
  struct Hooks {
    std::function<JavaInUse()> java_in_use;
    // A line for the console "信息EX".
    std::function<void(std::string_view)> append_console;
  };

  // Files go to `dir`, the run directory.
  DownloadWindow(Settings& settings, std::string dir, Ui& ui, Poster& poster, Hooks hooks);
  DownloadWindow(const DownloadWindow&) = delete;
  DownloadWindow& operator=(const DownloadWindow&) = delete;

  // "下载服务端": shows the window.
  void Open();
  // The window's controls exist: the choices shown, the versions listed.
  void OnShown();
  // "原版" / "Paper" clicked.
  void OnFlavorChosen(downloads::Flavor flavor);
  // "下载源" chosen: saved, and the vanilla list read again from it.
  void OnSourceChosen(int index);
  // A row of "版本" clicked.
  void OnVersionChosen(int row);
  // "下载".
  void StartDownload();
  // "取消": the running download stops; nothing is left of it.
  void CancelDownload();
  // "关闭".
  void Close();
  // The window went (its close request, or "关闭"): a running download is cancelled.
  void OnClosed();

  bool Busy() const { return busy_; }
  const std::vector<std::string>& Versions() const { return versions_; }

 private:
  void RequestList();
  void ShowFlavor();
  void ShowIdle();
  void ShowJavaLine();
  void OnResolved(const downloads::ResolveResult& result);
  void OnProgress(const downloads::TransferProgress& progress);
  void OnFinished(const downloads::TransferResult& result);
  void EndBusy(const std::string& text);
  void SetBar(std::uint64_t received, std::uint64_t total);

  Settings& settings_;
  std::string dir_;
  Ui& ui_;
  Hooks hooks_;
  bool open_ = false;
  bool busy_ = false;  // resolving or downloading
  bool cancel_asked_ = false;
  downloads::Flavor flavor_ = downloads::Flavor::kVanilla;
  std::vector<std::string> versions_;
  std::string chosen_;
  JavaInUse java_;
  std::map<std::string, int> java_needs_;  // of the versions looked up, by name
  unsigned list_round_ = 0;                // answers of an older list are dropped
  unsigned java_round_ = 0;
  downloads::Downloader downloader_;  // last: its answers stop before the rest goes
};

// Adds one control to a description and returns it (valid until the next add).
using ControlAdder =
    std::function<ControlSpec&(ControlKind kind, ControlId id, ControlId parent, Rect rect, std::string caption)>;
// The window's controls through `add`: the window first (a dialog of the
// main window), then its children; each event calls `window()` (null in a
// description without an application). The button that opens it,
// download_window::kOpenButton, belongs to the resources page's description.
void DescribeDownloadWindow(const ControlAdder& add, std::function<DownloadWindow*()> window);
// The same appended to `spec`.
void AppendDownloadWindowSpecs(WindowSpec& spec, std::function<DownloadWindow*()> window);

}  // namespace vestrant
