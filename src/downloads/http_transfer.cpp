/*
 * Fetches over libcurl in two ways: a document into memory, or a published file onto disk with its
 * size and digest checked. NewHandle sets up both, and OnXfer ends a transfer that is cancelled or
 * silent for too long. The callbacks note their reason in Transfer, because libcurl's result code
 * alone says no more than that a callback gave up. File data goes from WriteFile to the disk and
 * to HashPipe, which hashes on a second thread. The file has a ".part" name until all checks pass.
 */
#include "downloads/http_transfer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <curl/curl.h>

#include "extras/http_get.h"
#include "platform/file_io.h"
#include "platform/fs.h"

namespace vestrant::downloads {

namespace {

using Clock = std::chrono::steady_clock;

// The clock is a steady one, so setting the system time cannot cause or hide a stall.
std::int64_t MsSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// What a transfer's callbacks share with the code that started it.
struct Transfer {
  // Null means the transfer cannot be cancelled.
  const std::atomic<bool>* cancel = nullptr;
  int stall_ms = 0;
  Clock::time_point last_byte = Clock::now();
  // The flags are set in callbacks and read after curl_easy_perform; both happen on the same
  // thread, so they need no lock.
  bool cancelled = false;
  bool stalled = false;
  bool sink_failed = false;  // the body went nowhere (too large, disk)
};

// libcurl calls this regularly even when no data comes, which is how a silent server is noticed. A
// nonzero return aborts the transfer.
int OnXfer(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->cancel && t->cancel->load()) {
    t->cancelled = true;
    return 1;
  }
  // last_byte starts at the creation of Transfer, so the time spent connecting counts as silence
  // too.
  if (MsSince(t->last_byte) >= t->stall_ms) {
    t->stalled = true;
    return 1;
  }
  return 0;
}

// The settings every request of a download has.
CURL* NewHandle(const std::string& url, const DownloadConfig& config, Transfer& transfer, char* error) {
  CURL* curl = curl_easy_init();
  if (!curl) return nullptr;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Other schemes libcurl may support, such as file, are refused. Plain http stays for the
  // loopback addresses that CheckFetchableUrl lets through.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect may only lead to https: never down to plain http.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  // Transfers run on worker threads, where libcurl must not use signals for its timeouts.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, config.user_agent.c_str());
  // At least one second: a stall time of 200 ms gives 1000. A 0 would make libcurl use its own,
  // much longer default.
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(config.stall_ms, 1000)));
  // Progress calls are off by default; without this OnXfer would not run, and neither cancelling
  // nor stalling would work.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnXfer);
  // libcurl keeps the pointers to transfer and error, unlike the strings, which it copies. Both
  // must live until the handle is cleaned up.
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  // An error page is never taken for the file.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  return curl;
}

std::string FailureText(const std::string& url, CURLcode rc, const char* error, long status) {
  // CURLE_OK gets here when the transfer went through with a status outside 200 to 299, so the
  // status is the thing to report. Other failures use libcurl's detailed text, or its general one
  // when the buffer is empty.
  if (rc == CURLE_OK || (rc == CURLE_HTTP_RETURNED_ERROR && status >= 400)) {
    return "下载失败：" + HostOf(url) + " 回答 HTTP " + std::to_string(status) + "。";
  }
  return "下载失败：无法从 " + HostOf(url) + " 下载（" + std::string(error[0] ? error : curl_easy_strerror(rc)) +
         "）。";
}

struct DocumentSink {
  std::string* body;
  std::size_t max;
  Transfer* transfer;
};

std::size_t CollectDocument(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<DocumentSink*>(user);
  const std::size_t n = size * count;
  sink->transfer->last_byte = Clock::now();
  // Tested before appending, so the body never grows past max: with 90 bytes held and a max of
  // 100, a piece of 20 is refused whole. The count is of decoded bytes, so a compressed answer is
  // limited by its unpacked size.
  if (sink->body->size() + n > sink->max) {
    sink->transfer->sink_failed = true;
    // Returning fewer bytes than were given makes libcurl end the transfer with a write error.
    return 0;
  }
  sink->body->append(data, n);
  return n;
}

}  // namespace

std::string MismatchText(platform::HashKind kind) {
  return std::string("下载的文件校验失败（") + (kind == platform::HashKind::kSha1 ? "SHA-1" : "SHA-256") +
         " 不符），已删除，请重试或换一个下载源。";
}

std::string StalledText(const std::string& url, int stall_ms) {
  // Rounded up to whole seconds: 1500 ms reads as 2 and 30000 ms as 30.
  return "下载失败：下载源 " + HostOf(url) + " 已 " + std::to_string((stall_ms + 999) / 1000) +
         " 秒没有发送数据，请重试或换一个下载源。";
}

// Either ok is true and body holds the document, or error says why and body is empty. An address
// that may not be fetched is turned down before libcurl is touched.
DocumentResult FetchDocument(const std::string& url, const DownloadConfig& config, const std::atomic<bool>* cancel,
                             std::size_t max_bytes) {
  DocumentResult result;
  result.error = CheckFetchableUrl(url);
  if (!result.error.empty()) return result;
  if (!extras::EnsureCurl()) {
    result.error = "下载失败：libcurl 无法初始化。";
    return result;
  }
  Transfer transfer;
  transfer.cancel = cancel;
  transfer.stall_ms = config.stall_ms;
  char error[CURL_ERROR_SIZE] = {};
  CURL* curl = NewHandle(url, config, transfer, error);
  if (!curl) {
    result.error = "下载失败：libcurl 无法初始化。";
    return result;
  }
  DocumentSink sink{&result.body, max_bytes, &transfer};
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectDocument);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");  // whatever libcurl can decode
  const CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  // The flags come before rc, since a transfer stopped by a callback also has an error code and
  // would get a less exact message.
  if (transfer.cancelled) {
    result.error = std::string(kCancelledText);
  } else if (transfer.stalled) {
    result.error = StalledText(url, config.stall_ms);
  } else if (transfer.sink_failed) {
    result.error = "下载失败：" + HostOf(url) + " 发来的文件过大。";
  } else if (rc != CURLE_OK || status < 200 || status > 299) {
    result.error = FailureText(url, rc, error, status);
  } else {
    result.ok = true;
    return result;
  }
  // Part of a document may have arrived before the failure.
  result.body.clear();
  return result;
}

namespace {

// Hashes on a thread of its own what the transfer hands it, so that the
// digest costs no time of the transfer's: the bytes are copied into a few
// blocks of fixed size, and a transfer that gets ahead waits for a free one.
class HashPipe {
 public:
  explicit HashPipe(platform::HashKind kind) : hasher_(kind) {
    for (auto& b : blocks_) free_.push_back(&b);
    // Started in the constructor's body, when the members Run uses have all been built and the
    // free list is filled.
    thread_ = std::thread([this] { Run(); });
  }
  ~HashPipe() { Finish(); }
  HashPipe(const HashPipe&) = delete;
  HashPipe& operator=(const HashPipe&) = delete;

  bool Ok() const { return hasher_.Ok(); }

  // Fills the current block and hands it over when full. After 700000 bytes, another 700000 put
  // 348576 into the first block, hand it over and leave 351424 in the next. It waits while no
  // block is free, which bounds the memory when hashing is slower than the network.
  void Add(const char* data, std::size_t size) {
    while (size > 0) {
      if (!current_) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !free_.empty(); });
        current_ = free_.back();
        free_.pop_back();
        current_->used = 0;
      }
      const std::size_t n = std::min(size, kBlockSize - current_->used);
      // No lock is needed to copy: current_ is in neither list, and the hashing thread does not
      // look at it.
      std::memcpy(current_->bytes.get() + current_->used, data, n);
      current_->used += n;
      data += n;
      size -= n;
      if (current_->used == kBlockSize) Hand();
    }
  }

  // The digest of everything added; the pipe is finished afterwards.
  std::string Digest() {
    // Waits for the thread to end, so the hasher has seen all blocks and is no longer in use
    // there. Nothing may be added afterwards, because no thread is left to free blocks.
    Finish();
    return hasher_.HexDigest();
  }

 private:
  static constexpr std::size_t kBlockSize = 1 << 20;
  struct Block {
    std::unique_ptr<char[]> bytes = std::make_unique<char[]>(kBlockSize);
    std::size_t used = 0;
  };

  void Hand() {
    std::lock_guard<std::mutex> lock(mutex_);
    full_.push_back(current_);
    current_ = nullptr;
    // Both sides wait on the same condition variable, each with its own test, so all waiters are
    // woken.
    changed_.notify_all();
  }

  void Finish() {
    // Makes a second call harmless, as when the destructor runs after Digest.
    if (!thread_.joinable()) return;
    // The last block is usually part full and has to be queued before ending_ is set, or its bytes
    // would be missing from the digest.
    if (current_) Hand();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ending_ = true;
      changed_.notify_all();
    }
    thread_.join();
  }

  void Run() {
    for (;;) {
      Block* block = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !full_.empty() || ending_; });
        // An empty list here means ending_ is set. Queued blocks are hashed before the thread
        // leaves, even if the end was announced earlier.
        if (full_.empty()) return;
        block = full_.front();
        full_.pop_front();
      }
      // Hashed without the lock so the transfer can fill other blocks meanwhile. The queue is
      // first in, first out, which keeps the bytes in order.
      hasher_.Update(block->bytes.get(), block->used);
      std::lock_guard<std::mutex> lock(mutex_);
      free_.push_back(block);
      changed_.notify_all();
    }
  }

  platform::Hasher hasher_;
  std::array<Block, 4> blocks_;
  Block* current_ = nullptr;  // being filled by the transfer
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Block*> free_;
  std::deque<Block*> full_;
  bool ending_ = false;
  std::thread thread_;
};

struct FileSink {
  platform::OutputFile* out = nullptr;
  HashPipe* hasher = nullptr;
  std::uint64_t expected = 0;
  std::uint64_t received = 0;
  bool too_large = false;
  bool write_failed = false;
  Transfer* transfer = nullptr;
  const std::function<void(const TransferProgress&)>* progress = nullptr;
  Clock::time_point started = Clock::now();
  Clock::time_point last_report{};
  // For the rate: where the last report was.
  Clock::time_point rate_mark = Clock::now();
  std::uint64_t rate_bytes = 0;
  double rate = 0;

  // Calls within kProgressIntervalMs of the previous report are skipped unless last is set, which
  // lets the final count through.
  void Report(bool last) {
    const auto now = Clock::now();
    if (!last && now - last_report < std::chrono::milliseconds(kProgressIntervalMs)) return;
    last_report = now;
    const double seconds = std::chrono::duration<double>(now - rate_mark).count();
    // The rate is renewed after half a second, or while it is still 0. With 2000000 new bytes in
    // 0.5 s it becomes 4000000 per second; between renewals the old value is repeated, which
    // steadies the display.
    if (seconds >= 0.5 || rate == 0) {
      const double overall = std::chrono::duration<double>(now - started).count();
      // A span of 0.05 s or less is too short to divide by, so the average since the start is
      // used, or 0 if no time has passed.
      rate = seconds > 0.05 ? static_cast<double>(received - rate_bytes) / seconds
                            : (overall > 0 ? static_cast<double>(received) / overall : 0);
      rate_mark = now;
      rate_bytes = received;
    }
    // The pointer must be set, but the function it points to may be empty.
    if (*progress) (*progress)(TransferProgress{received, expected, rate});
  }
};

std::size_t WriteFile(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<FileSink*>(user);
  std::size_t n = size * count;
  // Counts as a sign of life even if the data is refused below.
  sink->transfer->last_byte = Clock::now();
  if (sink->received + n > sink->expected) {
    // More than was published: what fits is not worth keeping either.
    sink->too_large = true;
    return 0;
  }
  // Written before it is hashed and counted, so received covers just the bytes the file accepted.
  if (!sink->out->Write(data, n)) {
    sink->write_failed = true;
    return 0;
  }
  sink->hasher->Add(data, n);
  sink->received += n;
  sink->Report(false);
  return n;
}

}  // namespace

// The checks before Create leave nothing on disk. After it, each failure removes the ".part" file,
// and a file already under the final name stays untouched until the rename.
TransferResult DownloadFile(const PublishedFile& file, const std::string& dir, const DownloadConfig& config,
                            const std::atomic<bool>& cancel,
                            const std::function<void(const TransferProgress&)>& progress) {
  TransferResult result;
  result.message = CheckFetchableUrl(file.url);
  if (!result.message.empty()) return result;
  // Checked before the name becomes part of a path.
  if (!IsSafeJarName(file.name)) {
    result.message = "下载失败：文件名不可用：" + file.name;
    return result;
  }
  if (!extras::EnsureCurl()) {
    result.message = "下载失败：libcurl 无法初始化。";
    return result;
  }
  std::string folder = dir;
  if (!folder.empty() && !folder.ends_with(platform::PathSeparator())) folder += platform::PathSeparator();
  const std::string final_path = folder + file.name;
  const std::string part_path = final_path + ".part";

  platform::OutputFile out;
  if (!out.Create(part_path)) {
    result.message = "下载失败：无法写入 " + part_path + "。";
    return result;
  }
  HashPipe hasher(file.hash);
  Transfer transfer;
  transfer.cancel = &cancel;
  transfer.stall_ms = config.stall_ms;
  char error[CURL_ERROR_SIZE] = {};
  CURL* curl = NewHandle(file.url, config, transfer, error);
  if (!curl || !hasher.Ok()) {
    if (curl) curl_easy_cleanup(curl);
    // Closed before removal, as some platforms refuse to delete an open file. The hashing thread
    // is joined when hasher goes out of scope.
    out.Close();
    platform::RemoveFile(part_path);
    result.message = "下载失败：libcurl 或校验无法初始化。";
    return result;
  }
  FileSink sink;
  sink.out = &out;
  sink.hasher = &hasher;
  sink.expected = file.size;
  sink.transfer = &transfer;
  sink.progress = &progress;
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteFile);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  // Larger pieces mean fewer calls of WriteFile for a big file.
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 512L * 1024L);
  const CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);

  const bool transferred = rc == CURLE_OK && status >= 200 && status <= 299;
  std::string digest;
  // The digest is worth finishing only for a complete file; otherwise it stays empty and one of
  // the branches below names the reason.
  if (transferred && !sink.too_large && sink.received == file.size) {
    // Sent before the wait for the digest, so the display reaches the full size first.
    sink.Report(true);
    digest = hasher.Digest();
  }
  // Done before the rename, so the final name is not given to a file with data still to be
  // written. If the transfer went through, a failure here counts as a write error.
  const bool closed = out.Sync() && out.Close();
  // Causes noted by the callbacks come first, because rc reports them merely as an abort or a
  // write error. The size is compared before the digest to give the more exact message.
  if (transfer.cancelled) {
    result.outcome = TransferOutcome::kCancelled;
    result.message = std::string(kCancelledText);
  } else if (transfer.stalled) {
    result.message = StalledText(file.url, config.stall_ms);
  } else if (sink.too_large) {
    result.outcome = TransferOutcome::kMismatch;
    result.message = std::string(kTooLargeText);
  } else if (sink.write_failed || (transferred && !closed)) {
    result.message = "下载失败：无法写入 " + part_path + "（磁盘已满或没有权限）。";
  } else if (!transferred && rc == CURLE_PARTIAL_FILE) {
    // The connection ended before the length announced by the server was reached, which is a wrong
    // size and not a network error.
    result.outcome = TransferOutcome::kMismatch;
    result.message = std::string(kSizeMismatchText);
  } else if (!transferred) {
    result.message = FailureText(file.url, rc, error, status);
  } else if (sink.received != file.size) {
    result.outcome = TransferOutcome::kMismatch;
    result.message = std::string(kSizeMismatchText);
  } else if (digest.empty() || digest != file.digest) {
    // An empty digest counts as a mismatch. The comparison is of text, so the published digest
    // must use the same letter case as HexDigest.
    result.outcome = TransferOutcome::kMismatch;
    result.message = MismatchText(file.hash);
  } else if (!platform::RenameOver(part_path, final_path)) {
    result.message = "下载失败：无法把 " + part_path + " 改名为 " + file.name + "。";
  } else {
    result.outcome = TransferOutcome::kDone;
    result.message.clear();
    result.path = final_path;
    return result;
  }
  // Reached by every outcome after the transfer except success, which returned above with the file
  // renamed.
  platform::RemoveFile(part_path);
  return result;
}

}  // namespace vestrant::downloads
