#pragma once
// The two kinds of request a server download makes, through libcurl: a
// small document read into memory, and a file streamed to "<name>.part" in
// a folder, hashed while it is written and renamed to its name only when
// its hash and size are the published ones. Blocking: for a worker thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "downloads/download_sources.h"
#include "downloads/published_formats.h"

namespace vestrant::downloads {

struct DocumentResult {
  bool ok = false;
  std::string body;
  std::string error;  // the user's message when not ok
};

// A JSON document of at most `max_bytes`.
DocumentResult FetchDocument(const std::string& url, const DownloadConfig& config, const std::atomic<bool>* cancel,
                             std::size_t max_bytes = 32 * 1024 * 1024);

struct TransferProgress {
  std::uint64_t received = 0;
  std::uint64_t total = 0;
  double bytes_per_second = 0;
};

enum class TransferOutcome { kDone, kCancelled, kFailed, kMismatch };

struct TransferResult {
  TransferOutcome outcome = TransferOutcome::kFailed;
  std::string message;  // the user's message when not done
  std::string path;     // the file under its final name, when done
};

// Progress is reported at most every kProgressIntervalMs, and once at the end.
inline constexpr int kProgressIntervalMs = 100;

// `file` into `dir`: "<name>.part" while it comes, then "<name>" (replacing
// a file of that name). On any failure the part is deleted and nothing under
// the final name is touched.
TransferResult DownloadFile(const PublishedFile& file, const std::string& dir, const DownloadConfig& config,
                            const std::atomic<bool>& cancel,
                            const std::function<void(const TransferProgress&)>& progress);

// The texts of the outcomes.
inline constexpr std::string_view kCancelledText = "下载已取消。";
std::string MismatchText(platform::HashKind kind);
inline constexpr std::string_view kSizeMismatchText = "下载的文件校验失败（大小不符），已删除，请重试或换一个下载源。";
inline constexpr std::string_view kTooLargeText =
    "下载的文件校验失败（比公布的大小更大），已删除，请重试或换一个下载源。";
std::string StalledText(const std::string& url, int stall_ms);

}  // namespace vestrant::downloads
