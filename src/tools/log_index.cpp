/*
 * Indexes the lines of a log while other threads read and search it. Build streams the text
 * through a LineScanner, which counts line ends and reports a checkpoint every few KB. A .gz is
 * decoded once by a GzStream, which leaves restart points that GzBytes later uses to decode just
 * the pages asked for. Read and Search find a line by taking the nearest checkpoint before it and
 * reading on from there. read_mutex_ guards bytes_ and its position or cache, mutex_ guards the
 * checkpoints, and where both are held read_mutex_ is taken first.
 */
#include "tools/log_index.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/text.h"
#include "platform/codepage.h"
#include "platform/file_io.h"

#ifdef VESTRANT_HAVE_ZLIB
#include <zlib.h>
#endif

namespace vestrant {

// The log's text by position: the file itself, or a .gz decoded on demand.
class LogBytes {
 public:
  virtual ~LogBytes() = default;
  // Up to `size` bytes of the text at `offset`; 0 at its end, -1 on failure.
  virtual long long ReadAt(std::uint64_t offset, char* buffer, std::size_t size) = 0;
};

namespace {

// Lines start at least this far apart between two checkpoints, so a line is
// found by reading at most this much past one.
constexpr std::uint64_t kCheckpointSpan = 4096;
// Stands for "no offset" in three roles: no match in the searches, no note line in Read, and a
// line start that Read must look up again.
constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();

class FileBytes : public LogBytes {
 public:
  bool Open(const std::string& path) { return file_.Open(path); }
  long long ReadAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    // Reads that follow one another find the position already right and skip the seek. The
    // position is state of the object, so one instance must not be used by two threads at once.
    if (file_.Position() != offset && !file_.Seek(offset)) return -1;
    return file_.Read(buffer, size);
  }

 private:
  platform::InputFile file_;
};

// Reads exactly `size` bytes unless the text ends first.
long long ReadFull(LogBytes& bytes, std::uint64_t offset, char* buffer, std::size_t size) {
  // ReadAt may return less than asked before the text ends, as GzBytes does at a page's end, so
  // the loop goes on until a read gives 0. A failure midway drops what was already read and
  // returns -1.
  std::size_t got = 0;
  while (got < size) {
    const long long n = bytes.ReadAt(offset + got, buffer + got, size - got);
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(got);
}

}  // namespace

#ifdef VESTRANT_HAVE_ZLIB
namespace {

// Deflate data can refer back at most this far, so a decoder resumed in mid-stream needs this much
// of the text before it and no more.
constexpr std::size_t kWindow = 32768;
// Decoded bytes between two points the decoder starts again from, and the
// pieces the reader caches.
constexpr std::uint64_t kPointSpan = 4ULL << 20;
constexpr std::uint64_t kPage = 1ULL << 20;
// One Decode keeps at most seven pages, from page - 3 to page + 3. The cache must hold at least
// that many, or the page asked for could be evicted by the ones decoded after it.
constexpr std::size_t kCachedPages = 8;

struct GzPoint {
  std::uint64_t out = 0;              // decoded offset
  std::uint64_t in = 0;               // file offset of the next compressed byte
  int bits = 0;                       // bits of the byte before `in` still to decode
  bool member = true;                 // a gzip member's header starts at `in`
  std::vector<unsigned char> window;  // the 32 KB decoded before `out`
};

// Shared by Build, which appends points and raises `end` as it decodes, and the GzBytes readers,
// which may run meanwhile. Points are appended in order of `out`, which the binary search in
// Before relies on. They are const once added, so a reader can go on using one after the lock is
// released.
struct GzPoints {
  std::mutex mutex;
  std::vector<std::shared_ptr<const GzPoint>> points;
  std::atomic<std::uint64_t> end{0};  // decoded bytes known so far (capped)

  std::shared_ptr<const GzPoint> Before(std::uint64_t out) {
    std::lock_guard<std::mutex> lock(mutex);
    auto after = std::upper_bound(points.begin(), points.end(), out,
                                  [](std::uint64_t o, const std::shared_ptr<const GzPoint>& p) { return o < p->out; });
    // The last point at or before `out`: with points at 0 and 5 MB, 4 MB gives the one at 0 and 5
    // MB the second. Build adds a point at 0 before any reader gets the object, so readers find
    // one for each offset.
    return after == points.begin() ? nullptr : *(after - 1);
  }
};

// One inflate over the file from a point: members one after another.
class GzStream {
 public:
  // At a block's end: the file offset of the next bit's byte, the bits
  // left, and the bytes produced into the buffer so far.
  using Boundary = std::function<void(std::uint64_t in, int bits, std::size_t produced)>;
  using MemberStart = std::function<void(std::uint64_t in, std::size_t produced)>;

  GzStream() : in_(1 << 16) {}
  ~GzStream() {
    if (init_) inflateEnd(&z_);
  }
  bool Open(const std::string& path) { return file_.Open(path); }

  // Puts the decoder at a point, reusing the z_stream. Input left in the buffer belongs to the old
  // place in the file and is dropped. A point at a member's header starts in header-detecting mode
  // (47); one inside a member has no header before it and is decoded as raw deflate (-15).
  bool Start(const GzPoint& p) {
    if (!init_) {
      if (inflateInit2(&z_, 47) != Z_OK) return false;
      init_ = true;
    }
    ended_ = false;
    between_ = false;
    skip_ = 0;
    z_.avail_in = 0;
    if (p.member) {
      if (!file_.Seek(p.in) || inflateReset2(&z_, 47) != Z_OK) return false;
      raw_ = false;
      in_read_ = p.in;
      return true;
    }
    // Blocks do not end on byte boundaries. When bits are left over, they sit in the byte before
    // `in`, so reading starts one byte earlier.
    const std::uint64_t at = p.in - (p.bits ? 1 : 0);
    if (!file_.Seek(at) || inflateReset2(&z_, -15) != Z_OK) return false;
    in_read_ = at;
    raw_ = true;
    if (p.bits) {
      unsigned char c = 0;
      if (file_.Read(&c, 1) != 1) return false;
      ++in_read_;
      // Deflate uses a byte from its low bits up, so the bits still to decode are the high ones.
      // With 3 bits left of 10110011, the shift by 5 gives 101.
      if (inflatePrime(&z_, p.bits, c >> (8 - p.bits)) != Z_OK) return false;
    }
    // The blocks after the point may copy from text decoded before it, so the saved window must be
    // back before the first inflate call.
    return inflateSetDictionary(&z_, p.window.data(), static_cast<uInt>(p.window.size())) == Z_OK;
  }

  // Decoded bytes into `buffer`; 0 at the end, -1 on failure (the bytes
  // before a fault come first).
  long long Next(char* buffer, std::size_t size, const Boundary* boundary = nullptr,
                 const MemberStart* member = nullptr) {
    if (failed_) return -1;
    z_.next_out = reinterpret_cast<Bytef*>(buffer);
    z_.avail_out = static_cast<uInt>(size);
    auto produced = [&] { return static_cast<std::size_t>(reinterpret_cast<char*>(z_.next_out) - buffer); };
    // Bytes decoded ahead of a fault are still returned by this call. failed_ stays set, so the
    // next call returns the -1.
    auto fail = [&](bool read) -> long long {
      failed_ = true;
      read_error_ = read;
      return produced() > 0 ? static_cast<long long>(produced()) : -1;
    };
    while (z_.avail_out > 0 && !ended_) {
      if (z_.avail_in == 0) {
        const long long n = file_.Read(in_.data(), in_.size());
        if (n < 0) return fail(true);
        if (n == 0) {
          // The file ends: fine between two members, damage inside one.
          if (!between_ && in_member_) return fail(false);
          // An empty file also ends here, with 0 bytes and no failure, because in_member_ is set
          // only once inflate is about to run.
          ended_ = true;
          break;
        }
        in_read_ += static_cast<std::uint64_t>(n);
        z_.next_in = in_.data();
        z_.avail_in = static_cast<uInt>(n);
      }
      if (between_) {
        // The trailer of a member decoded raw is passed over here.
        const uInt k = static_cast<uInt>(std::min<std::uint64_t>(skip_, z_.avail_in));
        z_.next_in += k;
        z_.avail_in -= k;
        skip_ -= k;
        // The trailer may be split over two reads, so skip_ carries the rest over. The next member
        // is begun only when a byte of it is at hand; otherwise the loop reads on, and a file that
        // ends here ends normally.
        if (skip_ > 0 || z_.avail_in == 0) continue;
        // Called before inflate takes any of the new header, so In() is the offset of the header's
        // first byte.
        if (member) (*member)(In(), produced());
        // The member before may have been decoded raw from a point in its middle, but this one
        // begins with its header, so header detection has to be on again.
        if (inflateReset2(&z_, 47) != Z_OK) return fail(false);
        between_ = false;
        raw_ = false;
      }
      in_member_ = true;
      // Z_BLOCK makes inflate return at block ends, the places where decoding can be resumed.
      // Without a boundary callback it runs on until the input or the output is used up.
      const int rc = inflate(&z_, boundary ? Z_BLOCK : Z_NO_FLUSH);
      if (rc == Z_STREAM_END) {
        // Members may follow one another (gzip -c a b > c): each is read.
        in_member_ = false;
        between_ = true;
        // In header mode inflate consumes and checks the trailer itself. In raw mode it stops
        // right after the last block, leaving the 8 bytes of checksum and length to be skipped.
        skip_ = raw_ ? 8 : 0;
        continue;
      }
      if (rc == Z_BUF_ERROR) {
        // inflate could make no progress. That is normal when input or output has run out, and the
        // loop then reads more or ends; with both at hand it counts as damage.
        if (z_.avail_in != 0 && z_.avail_out != 0) return fail(false);
        continue;
      }
      if (rc != Z_OK) return fail(false);
      // Bit 128 tells that inflate stopped at a block boundary and bit 64 that it was the last
      // block. After the last block comes the trailer, not another block, so a raw restart there
      // would fail. The low three bits are the number of unused bits in the last byte taken.
      if (boundary && (z_.data_type & 128) && !(z_.data_type & 64)) {
        (*boundary)(In(), z_.data_type & 7, produced());
      }
    }
    return static_cast<long long>(produced());
  }
  bool ReadError() const { return read_error_; }
  // The compressed bytes taken so far.
  std::uint64_t Consumed() const { return In(); }

 private:
  // in_read_ counts what was read from the file, including what inflate has not taken yet. After
  // reading 65536 bytes with 1000 still waiting, the decoder stands at 64536.
  std::uint64_t In() const { return in_read_ - z_.avail_in; }

  platform::InputFile file_;
  std::vector<Bytef> in_;
  // Must be zeroed: inflateInit2 looks at the allocator and input fields, and null allocators
  // select zlib's own.
  z_stream z_{};
  bool init_ = false;
  bool raw_ = false;
  bool ended_ = false;
  // A member has ended and the next has not begun; skip_ bytes of trailer may still be ahead.
  bool between_ = false;
  bool in_member_ = false;
  bool failed_ = false;
  bool read_error_ = false;
  std::uint64_t skip_ = 0;
  std::uint64_t in_read_ = 0;
};

// The decoded text by position: a page decoded from the nearest point, a
// few pages kept.
class GzBytes : public LogBytes {
 public:
  GzBytes(std::string path, std::shared_ptr<GzPoints> points) : path_(std::move(path)), points_(std::move(points)) {}

  std::shared_ptr<GzPoints> Points() const { return points_; }

  long long ReadAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    // Nothing past `end` is handed out, so while Build runs the text seems to stop where its
    // decoding has come to.
    const std::uint64_t end = points_->end.load();
    if (offset >= end) return 0;
    const std::uint64_t page = offset / kPage;
    const std::string* data = Page(page);
    if (!data) return -1;
    const std::uint64_t in_page = offset - page * kPage;
    if (in_page >= data->size()) return 0;
    // A read stops at its page's end: asking for 100 bytes at 1048570 gives 6. Callers that need
    // more call again.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, data->size() - in_page));
    std::memcpy(buffer, data->data() + in_page, n);
    return static_cast<long long>(n);
  }

 private:
  struct Cached {
    std::uint64_t page;
    std::string data;
    // The clock_ value at the last use; the smallest marks the page to evict.
    std::uint64_t used;
  };

  // The pointer leads into cache_ and holds only until the next Keep, which may move or replace
  // entries. ReadAt copies from it at once.
  const std::string* Page(std::uint64_t page) {
    for (Cached& c : cache_) {
      if (c.page == page) {
        c.used = ++clock_;
        return &c.data;
      }
    }
    if (!Decode(page)) return nullptr;
    for (Cached& c : cache_) {
      if (c.page == page) return &c.data;
    }
    return nullptr;
  }

  // From the point before `page` up to a few pages after it, keeping the
  // pages around it: reading on in either direction finds them decoded.
  bool Decode(std::uint64_t page) {
    // Looked up by the page's first byte, not by the offset wanted, so that decoding covers the
    // whole page even when another point lies inside it.
    std::shared_ptr<const GzPoint> point = points_->Before(page * kPage);
    if (!point) return false;
    if (!stream_) {
      stream_ = std::make_unique<GzStream>();
      if (!stream_->Open(path_)) return false;
    }
    if (!stream_->Start(*point)) return false;
    const std::uint64_t end = points_->end.load();
    // Only pages decoded from their first byte are kept.
    const std::uint64_t first = std::max<std::uint64_t>((point->out + kPage - 1) / kPage, page >= 3 ? page - 3 : 0);
    // Exclusive, and rounded up so that a partly filled last page counts: with 2.5 MB of text,
    // pages 0 to 2 exist and the bound is 3.
    const std::uint64_t last = std::min<std::uint64_t>(page + 4, (end + kPage - 1) / kPage);
    std::vector<char> chunk(kPage);
    std::uint64_t pos = point->out;
    std::string current;
    std::uint64_t current_page = pos / kPage;
    while (pos < end && current_page < last) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), end - pos));
      const long long n = stream_->Next(chunk.data(), want);
      if (n <= 0) break;
      std::size_t used = 0;
      // A point need not lie on a page's start, so a chunk can cover parts of two pages. From 4.5
      // MB, the first full chunk finishes page 4, which is dropped, and fills the first half of
      // page 5.
      while (used < static_cast<std::size_t>(n)) {
        const std::uint64_t page_end = (current_page + 1) * kPage;
        const std::size_t take =
            static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(n) - used, page_end - pos));
        if (current_page >= first) current.append(chunk.data() + used, take);
        used += take;
        pos += take;
        if (pos == page_end) {
          if (current_page >= first) Keep(current_page, std::move(current));
          current.clear();
          ++current_page;
          if (current_page >= last) break;
        }
      }
    }
    if (!current.empty() && current_page >= first) Keep(current_page, std::move(current));
    // Decoding may have stopped early at a fault or the end of the file, so success means the page
    // really got into the cache.
    for (const Cached& c : cache_) {
      if (c.page == page) return true;
    }
    return false;
  }

  void Keep(std::uint64_t page, std::string data) {
    for (Cached& c : cache_) {
      // A page decoded again replaces its old entry, so the cache holds no page twice.
      if (c.page == page) {
        c.data = std::move(data);
        c.used = ++clock_;
        return;
      }
    }
    if (cache_.size() < kCachedPages) {
      cache_.push_back({page, std::move(data), ++clock_});
      return;
    }
    auto oldest = std::min_element(cache_.begin(), cache_.end(),
                                   [](const Cached& a, const Cached& b) { return a.used < b.used; });
    *oldest = {page, std::move(data), ++clock_};
  }

  std::string path_;
  std::shared_ptr<GzPoints> points_;
  std::unique_ptr<GzStream> stream_;
  std::vector<Cached> cache_;
  std::uint64_t clock_ = 0;
};

}  // namespace
#endif

namespace {

// Line ends counted eight bytes at a time: a byte-wise count is the cost of
// indexing a file.
std::uint64_t CountNewlines(const char* data, std::size_t size) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  std::uint64_t total = 0;
  std::size_t i = 0;
  while (i + 8 <= size) {
    // Per-byte counts, summed before one of them could pass 255.
    std::uint64_t acc = 0;
    // Each word adds at most 1 to each byte of acc, so 255 words are the most it can take without
    // a carry into the neighbouring byte.
    const std::size_t words = std::min<std::size_t>((size - i) / 8, 255);
    for (std::size_t k = 0; k < words; ++k, i += 8) {
      std::uint64_t w;
      std::memcpy(&w, data + i, 8);
      const std::uint64_t x = w ^ (kOnes * '\n');
      // A byte of x is zero exactly where w holds a line end.
      const std::uint64_t t = ((x & kLow7) + kLow7) | x;
      // The high bit of each byte of t is clear only where x is zero: 00 gives 7F, while 01 gives
      // 80 and 80 gives FF. Inverted and shifted down, that leaves a 1 per line end. The sum 7F +
      // 7F is FE, so no byte carries into the next.
      acc += (~t >> 7) & kOnes;
    }
    constexpr std::uint64_t kPairs = 0x00FF00FF00FF00FFULL;
    // Adds neighbouring bytes into four 16-bit sums of at most 510 each. The multiplication below
    // gathers all four in the top 16 bits, where their total of at most 2040 fits.
    const std::uint64_t pairs = (acc & kPairs) + ((acc >> 8) & kPairs);
    total += (pairs * 0x0001000100010001ULL) >> 48;
  }
  for (; i < size; ++i) total += data[i] == '\n';
  return total;
}

// Cuts the text into lines as it streams by, noting a checkpoint at the
// first line start at least kCheckpointSpan past the one before.
class LineScanner {
 public:
  explicit LineScanner(const std::function<void(std::uint64_t line, std::uint64_t offset)>& checkpoint)
      : checkpoint_(checkpoint) {}

  // Takes the text in order, in blocks of any size. base_ is the offset of the block's first byte
  // until the end of the call, and `pos` counts from there. Counts, the last checkpoint and the
  // open line carry over, so lines may span blocks.
  void Feed(const char* data, std::size_t size) {
    std::size_t pos = 0;
    while (pos < size) {
      // Up to where the next checkpoint may be, the line ends are only counted.
      // (a line end at due - 1 starts the first line that may be one).
      const std::uint64_t due = last_ + kCheckpointSpan - 1;
      const std::size_t until = std::max(
          pos, due <= base_ ? std::size_t{0} : static_cast<std::size_t>(std::min<std::uint64_t>(size, due - base_)));
      if (until > pos) {
        lines_ += CountNewlines(data + pos, until - pos);
        pos = until;
        if (pos >= size) break;
      }
      const void* nl = std::memchr(data + pos, '\n', size - pos);
      // No line ends in the rest of the block. `due` then lies behind the next block's start, so
      // the next call searches from its first byte.
      if (!nl) break;
      const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(nl) - data);
      ++lines_;
      pos = at + 1;
      last_ = base_ + pos;
      // The number of line ends so far is also the zero-based number of the line that starts here.
      checkpoint_(lines_, last_);
    }
    base_ += size;
    // The start of the line still open: just after the last line end.
    const void* last_nl = size ? memrchr_(data, size) : nullptr;
    // base_ already includes this block, hence the subtraction. For a block of 50 bytes at 100
    // with its last line end at index 19, the open line starts at 120. Without a line end the old
    // start stands.
    if (last_nl) open_start_ = base_ - size + static_cast<std::size_t>(static_cast<const char*>(last_nl) - data) + 1;
  }

  std::uint64_t Lines() const { return lines_; }
  // The end of the last whole line.
  std::uint64_t WholeEnd() const { return open_start_; }
  std::uint64_t Size() const { return base_; }

 private:
  static const void* memrchr_(const char* data, std::size_t size) {
    for (std::size_t i = size; i > 0; --i) {
      if (data[i - 1] == '\n') return data + i - 1;
    }
    return nullptr;
  }

  // A reference, so the function must outlive the scanner; Build keeps it in a local declared
  // before the scanner.
  const std::function<void(std::uint64_t, std::uint64_t)>& checkpoint_;
  std::uint64_t lines_ = 0;
  std::uint64_t base_ = 0;
  std::uint64_t last_ = 0;
  std::uint64_t open_start_ = 0;
};

}  // namespace

LogIndex::LogIndex(LogFileEntry entry, Options options) : entry_(std::move(entry)), options_(options) {
  checkpoints_.push_back({0, 0});
}

// Defined here because destroying bytes_ needs the full LogBytes, which the header only declares.
LogIndex::~LogIndex() = default;

std::uint64_t LogIndex::Lines() const { return lines_.load(); }
std::uint64_t LogIndex::TextEnd() const { return text_end_.load(); }

std::string LogIndex::Build(const std::atomic<bool>& cancel, const std::function<void(int percent)>& progress) {
  const std::function<void(std::uint64_t, std::uint64_t)> note = [this](std::uint64_t line, std::uint64_t offset) {
    std::lock_guard<std::mutex> lock(mutex_);
    checkpoints_.push_back({line, offset});
  };
  LineScanner scanner(note);
  std::vector<char> block(std::max<std::size_t>(options_.block_bytes, 4096));
  auto publish = [&] {
    // The end is stored before the line count, and Read loads them the other way round, so the end
    // it sees covers the lines it counted. Checkpoints were added during Feed, before either.
    text_end_.store(scanner.WholeEnd());
    lines_.store(scanner.Lines());
  };
  // The end: a last line without a line end counts as a line.
  auto finish = [&](std::uint64_t size) {
    text_end_.store(size);
    // For "a\nb" the scanner has one whole line ending at 2 and the size is 3, which makes two
    // lines; "a\n" stays at one.
    lines_.store(scanner.Lines() + (size > scanner.WholeEnd() ? 1 : 0));
    complete_.store(true);
  };

  if (!entry_.compressed) {
    auto file = std::make_unique<FileBytes>();
    if (!file->Open(entry_.path)) {
      complete_.store(true);
      return std::string(logview::kOpenFailed) + entry_.path;
    }
    // Indexing has a file handle of its own, so its position is not moved by Read, which uses the
    // other one at the same time.
    platform::InputFile reader;
    if (!reader.Open(entry_.path)) {
      complete_.store(true);
      return std::string(logview::kOpenFailed) + entry_.path;
    }
    {
      std::lock_guard<std::mutex> lock(read_mutex_);
      bytes_ = std::move(file);
    }
    const std::int64_t total = reader.Size();
    for (;;) {
      // A cancelled build returns without setting complete_; what was published up to then can
      // still be read.
      if (cancel.load()) return {};
      const std::int64_t n = reader.Read(block.data(), block.size());
      if (n < 0) {
        publish();
        complete_.store(true);
        return std::string(logview::kReadFailed) + entry_.path;
      }
      if (n == 0) break;
      scanner.Feed(block.data(), static_cast<std::size_t>(n));
      publish();
      if (progress) {
        progress(total > 0 ? static_cast<int>(
                                 std::min<std::uint64_t>(100, scanner.Size() * 100 / static_cast<std::uint64_t>(total)))
                           : 100);
      }
    }
    finish(scanner.Size());
    return {};
  }

#ifdef VESTRANT_HAVE_ZLIB
  auto points = std::make_shared<GzPoints>();
  {
    auto first = std::make_shared<GzPoint>();
    // The default point is offset 0 of both file and text, at a member's header, which is where
    // Build itself starts too.
    points->points.push_back(first);
  }
  {
    std::lock_guard<std::mutex> lock(read_mutex_);
    bytes_ = std::make_unique<GzBytes>(entry_.path, points);
  }
  GzStream stream;
  platform::InputFile sizer;
  if (!stream.Open(entry_.path) || !sizer.Open(entry_.path) || !stream.Start(*points->points.front())) {
    complete_.store(true);
    return std::string(logview::kOpenFailed) + entry_.path;
  }
  const std::int64_t file_size = sizer.Size();
  sizer.Close();
  std::uint64_t out = 0;  // decoded before the block
  std::uint64_t last_point = 0;
  std::vector<unsigned char> history;  // the last 32 KB before the block
  const GzStream::Boundary boundary = [&](std::uint64_t in, int bits, std::size_t produced) {
    const std::uint64_t at = out + produced;
    // Points are noted at the first block boundary at least kPointSpan after the last one, so the
    // gap between two can be longer.
    if (at - last_point < kPointSpan) return;
    auto p = std::make_shared<GzPoint>();
    p->out = at;
    p->in = in;
    p->bits = bits;
    p->member = false;
    // The window comes from this block as far as it reaches, the rest from the blocks before. With
    // 10000 bytes produced, 22768 more are taken from history, in front of them.
    const std::size_t from_block = std::min(produced, kWindow);
    const std::size_t from_history = std::min(history.size(), kWindow - from_block);
    p->window.assign(history.end() - static_cast<std::ptrdiff_t>(from_history), history.end());
    p->window.insert(p->window.end(), block.data() + produced - from_block, block.data() + produced);
    last_point = at;
    std::lock_guard<std::mutex> lock(points->mutex);
    points->points.push_back(std::move(p));
  };
  const GzStream::MemberStart member = [&](std::uint64_t in, std::size_t produced) {
    // The defaults for bits and member fit here: a member starts on a whole byte and refers to
    // nothing before it, so no window is saved.
    auto p = std::make_shared<GzPoint>();
    p->out = out + produced;
    p->in = in;
    last_point = p->out;
    std::lock_guard<std::mutex> lock(points->mutex);
    points->points.push_back(std::move(p));
  };
  std::string error;
  for (;;) {
    if (cancel.load()) return {};
    const long long n = stream.Next(block.data(), block.size(), &boundary, &member);
    if (n < 0) {
      error = std::string(stream.ReadError() ? logview::kReadFailed : logview::kDamaged) + entry_.path;
      break;
    }
    if (n == 0) break;
    std::size_t size = static_cast<std::size_t>(n);
    const bool over = out + size >= options_.gzip_limit;
    // `out` never passes the limit, because reaching it ends the build below, so the subtraction
    // cannot wrap.
    if (over) size = static_cast<std::size_t>(options_.gzip_limit - out);
    scanner.Feed(block.data(), size);
    out += size;
    // `history` must hold the end of the text just before the next block, for points noted early
    // in it. A large block replaces it outright; a small one is appended and the front trimmed.
    if (size >= kWindow) {
      history.assign(block.data() + size - kWindow, block.data() + size);
    } else {
      history.insert(history.end(), block.data(), block.data() + size);
      if (history.size() > kWindow) history.erase(history.begin(), history.end() - kWindow);
    }
    // Raised before publish: GzBytes gives nothing beyond `end`, so a line announced earlier than
    // its bytes could not be read.
    points->end.store(out);
    publish();
    if (progress && file_size > 0) {
      // Share of the compressed file behind the decoder (a read ahead of one buffer).
      progress(static_cast<int>(
          std::min<std::uint64_t>(100, stream.Consumed() * 100 / static_cast<std::uint64_t>(file_size))));
    }
    if (over) {
      // Shown up to the limit, its last line whole, and a line that says so.
      text_end_.store(scanner.WholeEnd());
      // The added line has no text in the file: Read answers it with kCutOff, and Search leaves it
      // out of its count.
      lines_.store(scanner.Lines() + 1);
      limit_reached_.store(true);
      complete_.store(true);
      return {};
    }
  }
  if (!error.empty()) {
    // Only whole lines are published after an error; the open piece before the fault is not
    // counted as a line.
    publish();
    complete_.store(true);
    return error;
  }
  finish(out);
  return {};
#else
  complete_.store(true);
  return std::string(logview::kNoGzip) + entry_.path;
#endif
}

// The caller must hold read_mutex_ with bytes_ set, since the text between checkpoints is read
// through it. mutex_ is taken only for the checkpoint lookup.
bool LogIndex::LineStart(std::uint64_t line, std::uint64_t& offset) const {
  if (line >= lines_.load()) return false;
  Checkpoint cp{0, 0};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto after = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), line,
                                  [](std::uint64_t l, const Checkpoint& c) { return l < c.line; });
    cp = *(after - 1);
  }
  offset = cp.offset;
  if (cp.line == line) return true;
  // The lines between two checkpoints start within kCheckpointSpan of the first.
  std::uint64_t to_skip = line - cp.line;
  char buffer[kCheckpointSpan + 1];
  const long long n = ReadFull(*bytes_, cp.offset, buffer, sizeof buffer);
  for (long long i = 0; i < n; ++i) {
    if (buffer[i] == '\n' && --to_skip == 0) {
      offset = cp.offset + static_cast<std::uint64_t>(i) + 1;
      return true;
    }
  }
  return false;
}

std::vector<LogIndex::Line> LogIndex::Read(std::uint64_t first, std::size_t count) const {
  std::vector<Line> out;
  std::lock_guard<std::mutex> lock(read_mutex_);
  if (!bytes_) return out;
  const std::uint64_t lines = lines_.load();
  const std::uint64_t note = limit_reached_.load() ? lines - 1 : kNone;
  const std::uint64_t end = text_end_.load();
  std::uint64_t pos = 0;
  std::string buffer;
  std::uint64_t buffer_at = 0;
  for (std::uint64_t i = first; i < lines && out.size() < count; ++i) {
    if (i == note) {
      out.push_back({std::string(logview::kCutOff), false});
      break;
    }
    // Only the first line, and one after a cut line, need a lookup. Otherwise `pos` already stands
    // at the next line's start.
    if (i == first || pos == kNone) {
      if (!LineStart(i, pos)) break;
    }
    // Enough of the text in the buffer for a whole line (or its cut part).
    const std::uint64_t need = std::min<std::uint64_t>(end, pos + logview::kLongLine + 2);
    if (pos < buffer_at || need > buffer_at + buffer.size()) {
      // Reads well beyond the current line, up to 320 KB, so a run of short lines is served by one
      // read.
      buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(end - pos, 256 * 1024 + logview::kLongLine)));
      const long long n = ReadFull(*bytes_, pos, buffer.data(), buffer.size());
      if (n < 0) break;
      buffer.resize(static_cast<std::size_t>(n));
      buffer_at = pos;
    }
    const std::string_view rest = std::string_view(buffer).substr(
        static_cast<std::size_t>(pos - buffer_at),
        static_cast<std::size_t>(std::min<std::uint64_t>(need, buffer_at + buffer.size()) - pos));
    const std::size_t nl = rest.find('\n');
    Line line;
    if (nl != std::string_view::npos && nl <= logview::kLongLine + 1) {
      std::string_view text = rest.substr(0, nl);
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      line.text.assign(text);
      pos += nl + 1;
    } else if (rest.size() <= logview::kLongLine + 1 && pos + rest.size() >= end) {
      std::string_view text = rest;
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      line.text.assign(text);
      pos = end;
    } else {
      std::string_view text = rest.substr(0, logview::kLongLine);
      line.text.assign(text.substr(0, WholeCharactersPrefix(text, platform::NarrowIsUtf8())));
      line.cut = true;
      // The next line starts at a checkpoint of its own.
      pos = kNone;
    }
    // Reached by a line one byte over the limit whose last byte was not a '\r': it passes the
    // branches above uncut.
    if (line.text.size() > logview::kLongLine) {
      line.text.resize(logview::kLongLine);
      line.cut = true;
    }
    out.push_back(std::move(line));
  }
  return out;
}

// Adds the line ends between the checkpoint and `offset` to the checkpoint's line. The byte at
// `offset` is not counted, so a line end belongs to the line it closes. The reader is passed in,
// so Search can count without holding read_mutex_.
std::uint64_t LogIndex::LineOf(std::uint64_t offset, LogBytes& bytes) const {
  Checkpoint cp{0, 0};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto after = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), offset,
                                  [](std::uint64_t o, const Checkpoint& c) { return o < c.offset; });
    cp = *(after - 1);
  }
  std::uint64_t line = cp.line;
  std::vector<char> block(64 * 1024);
  for (std::uint64_t at = cp.offset; at < offset;) {
    const long long n =
        bytes.ReadAt(at, block.data(), static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), offset - at)));
    if (n <= 0) break;
    line += CountNewlines(block.data(), static_cast<std::size_t>(n));
    at += static_cast<std::uint64_t>(n);
  }
  return line;
}

std::uint64_t LogIndex::FindForward(std::string_view needle, std::uint64_t from, std::uint64_t to, bool match_case,
                                    bool utf8, const std::atomic<bool>& cancel, LogBytes& bytes) const {
  const std::uint64_t end = TextEnd();
  std::vector<char> block(std::max<std::size_t>(options_.block_bytes, needle.size() * 2 + 4096));
  for (std::uint64_t pos = from; pos < to && pos + needle.size() <= end;) {
    if (cancel.load()) return kNone;
    // Reads up to the text's end and not just to `to`, so a match that begins before `to` and runs
    // past it is in the block whole.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), end - pos));
    const long long n = ReadFull(bytes, pos, block.data(), want);
    if (n <= 0) return kNone;
    std::string_view text(block.data(), static_cast<std::size_t>(n));
    // Blocks end at a line end, so no match (a needle is one line) spans two.
    std::uint64_t next = pos + text.size();
    if (pos + text.size() < end) {
      const std::size_t nl = text.rfind('\n');
      if (nl != std::string_view::npos && nl > 0) {
        text = text.substr(0, nl + 1);
        next = pos + nl + 1;
      } else if (text.size() > needle.size()) {
        // A block with no line end to cut at is overlapped by one byte less than the needle. For a
        // needle of 10 the last 9 bytes are read again, so a match across the seam is found and
        // the search still moves on.
        next = pos + text.size() - needle.size() + 1;
      }
    }
    const std::size_t limit = static_cast<std::size_t>(std::min<std::uint64_t>(text.size(), to - pos));
    const std::size_t at = FindInText(text, needle, 0, limit, match_case, utf8);
    if (at != std::string_view::npos) return pos + at;
    pos = next;
  }
  return kNone;
}

std::uint64_t LogIndex::FindBackward(std::string_view needle, std::uint64_t from, std::uint64_t to, bool match_case,
                                     bool utf8, const std::atomic<bool>& cancel, LogBytes& bytes) const {
  const std::uint64_t text_end = TextEnd();
  std::vector<char> block(std::max<std::size_t>(options_.block_bytes, needle.size() * 2 + 4096));
  // A match that starts at to - 1 must be read whole: with `to` at 100 and a needle of 5, it ends
  // at 104. With `to` at 0 the range is shorter than the needle and the loop is not entered.
  std::uint64_t end = std::min<std::uint64_t>(text_end, to + needle.size() - 1);
  while (end > from && end - from >= needle.size()) {
    if (cancel.load()) return kNone;
    std::uint64_t start = end > block.size() ? std::max<std::uint64_t>(from, end - block.size()) : from;
    const long long n = ReadFull(bytes, start, block.data(), static_cast<std::size_t>(end - start));
    if (n <= 0) return kNone;
    std::string_view text(block.data(), static_cast<std::size_t>(n));
    // The next block back overlaps this one by one byte less than the needle, for a match that
    // begins before `start`. If the block is cut to a line start below, no overlap is needed, as a
    // needle does not cross a line end.
    std::uint64_t next_end = start + needle.size() - 1;
    if (start > from) {
      // From a line start, so a double-byte text is walked from a character.
      const std::size_t nl = text.find('\n');
      if (nl != std::string_view::npos && nl + 1 < text.size()) {
        text.remove_prefix(nl + 1);
        start += nl + 1;
        next_end = start;
      }
    }
    // Cutting to a line start can move `start` past `to`; the limit is then 0 and not a wrapped
    // difference.
    const std::size_t limit = static_cast<std::size_t>(std::min<std::uint64_t>(text.size(), to - std::min(to, start)));
    std::size_t last = std::string_view::npos;
    for (std::size_t at = 0;; ++at) {
      // FindInText is asked for one match after another and the last is kept. Going on one byte
      // past each match lets overlapping ones count as well.
      at = FindInText(text, needle, at, limit, match_case, utf8);
      if (at == std::string_view::npos) break;
      last = at;
    }
    if (last != std::string_view::npos) return start + last;
    if (start <= from) break;
    end = std::max(next_end, from);
  }
  return kNone;
}

// Turns line and column into a byte offset, searches from there to one end of the text, then the
// part left over, and turns the match back into line and column. read_mutex_ is held only for the
// two conversions that read through bytes_, not during the search.
LogIndex::Hit LogIndex::Search(std::string_view needle, std::uint64_t line, std::size_t column, bool forward,
                               bool match_case, bool utf8, const std::atomic<bool>& cancel) const {
  Hit hit;
  if (needle.empty()) return hit;
  // A reader of its own: the view reads on meanwhile.
  std::unique_ptr<LogBytes> own;
  {
    std::lock_guard<std::mutex> lock(read_mutex_);
    if (!bytes_) return hit;
    std::uint64_t start = 0;
    const std::uint64_t lines = Lines() - (limit_reached_.load() ? 1 : 0);
    if (line >= lines) {
      start = TextEnd();
    } else if (!LineStart(line, start)) {
      return hit;
    }
    start = std::min(start + column, TextEnd());
    if (entry_.compressed) {
#ifdef VESTRANT_HAVE_ZLIB
      // The new reader has its own stream and cache but shares the restart points, so it need not
      // decode from the beginning. For a compressed entry Build stores a GzBytes, which the cast
      // relies on.
      own = std::make_unique<GzBytes>(entry_.path, static_cast<GzBytes*>(bytes_.get())->Points());
#endif
    } else {
      auto file = std::make_unique<FileBytes>();
      if (!file->Open(entry_.path)) return hit;
      own = std::move(file);
    }
    if (!own) return hit;
    column = static_cast<std::size_t>(start);  // now the byte offset
  }
  const std::uint64_t start = column;
  const std::uint64_t end = TextEnd();
  std::uint64_t at = kNone;
  if (forward) {
    at = FindForward(needle, start, end, match_case, utf8, cancel, *own);
    if (at == kNone && start > 0 && !cancel.load()) {
      at = FindForward(needle, 0, start, match_case, utf8, cancel, *own);
      hit.wrapped = at != kNone;
    }
  } else {
    // Backward takes matches that start before the place, and the second pass those at or after
    // it; forward splits the text at the same offset the other way round.
    at = FindBackward(needle, 0, start, match_case, utf8, cancel, *own);
    if (at == kNone && !cancel.load()) {
      at = FindBackward(needle, start, end, match_case, utf8, cancel, *own);
      hit.wrapped = at != kNone;
    }
  }
  // A match found while `cancel` was being set is dropped too, with its wrapped mark.
  if (at == kNone || cancel.load()) return Hit{};
  hit.found = true;
  hit.line = LineOf(at, *own);
  std::uint64_t line_start = 0;
  {
    std::lock_guard<std::mutex> lock(read_mutex_);
    // If the line's start cannot be read, the match's own offset stands in for it and the column
    // becomes 0.
    if (!LineStart(hit.line, line_start)) line_start = at;
  }
  hit.column = static_cast<std::size_t>(at - line_start);
  return hit;
}

}  // namespace vestrant
