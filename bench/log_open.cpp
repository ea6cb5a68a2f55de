// Opening a 100 MB server log in the viewer: how long until it is all there,
// how long the GUI thread is held at most by one piece, and the memory the
// process needed at its peak. A stand-in GUI thread runs the posted closures.
//   log_open [MEGABYTES]
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "bench/bench_support.h"
#include "platform/codepage.h"
#include "platform/run_dir.h"
#include "platform/fs.h"
#include "tools/log_files.h"

#ifdef VESTRANT_HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Works in two steps on the poster's thread: the first closure starts the load and the second,
// posted once `finished` has been called, reads the text and times a search. The closures refer to
// locals of this function, so it has to wait for each before going on.
void Open(const char* what, const vestrant::LogFileEntry& entry, const vestrant::RunDir& run_dir) {
  vestrant::bench::ThreadPoster poster;
  vestrant::LogViewer viewer(run_dir, poster, [](std::string_view line) {
    return vestrant::platform::IsValidUtf8(line) ? std::string(line) : std::string(line) + "?";
  });
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  // Stays negative until the first piece arrives, so later pieces leave the time alone.
  double first_ms = -1;
  const auto t0 = Clock::now();
  vestrant::LogViewer::Events events;
  events.appended = [&](std::string_view) {
    if (first_ms < 0) first_ms = Ms(Clock::now() - t0);
  };
  events.finished = [&](const std::string& error) {
    if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
    std::lock_guard<std::mutex> l(m);
    done = true;
    cv.notify_all();
  };
  poster.Post([&] { viewer.Open(entry, events); });
  {
    std::unique_lock<std::mutex> l(m);
    cv.wait(l, [&] { return done; });
  }
  const double total_ms = Ms(Clock::now() - t0);
  // Read before the search is posted, so the search doesn't count as a step of the opening.
  const double longest_step_ms = poster.LongestMs();
  std::size_t size = 0;
  vestrant::SearchHit hit;
  double search_ms = 0;
  std::mutex gm;
  std::condition_variable gcv;
  bool measured = false;
  poster.Post([&] {
    size = viewer.Text().size();
    const auto s0 = Clock::now();
    // The generated lines never contain this text, so no early match can cut the search short.
    hit = viewer.FindNext("no such text anywhere", 0);
    search_ms = Ms(Clock::now() - s0);
    std::lock_guard<std::mutex> l(gm);
    measured = true;
    // Notified with the lock held: the waiting thread can't return and destroy `gcv` before this
    // call is over.
    gcv.notify_all();
  });
  std::unique_lock<std::mutex> l(gm);
  gcv.wait(l, [&] { return measured; });
  // The rate is MB over seconds: 100 MB in 500 ms gives 200 MB/s.
  std::printf(
      "%s: %.1f MB shown, first text after %.1f ms, all after %.0f ms (%.0f MB/s); "
      "longest GUI-thread step %.1f ms, most pieces waiting %zu; a search through all %.0f ms\n",
      what, size / 1048576.0, first_ms, total_ms, size / 1048576.0 / (total_ms / 1000.0), longest_step_ms,
      poster.LongestQueue(), search_ms);
}

}  // namespace

int main(int argc, char** argv) {
  const long megabytes = argc > 1 ? std::atol(argv[1]) : 100;
  char tmpl[] = "/tmp/vestrant-log-open-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl;
  const std::string plain = dir + "/big.log";
  {
    // The block closes the stream, so everything is written out before the file's size is taken.
    std::ofstream out(plain, std::ios::binary);
    long long written = 0;
    for (long i = 0; written < megabytes * 1048576LL; ++i) {
      std::string line = "[12:" + std::to_string(i / 60 % 60) + ":" + std::to_string(i % 60) +
                         " INFO]: <Steve> 有人卖铁吗？ paying " + std::to_string(i % 64) + " diamonds at spawn\n";
      out << line;
      written += static_cast<long long>(line.size());
    }
  }
  vestrant::RunDir run_dir(dir);
  vestrant::platform::FileStatus st;
  vestrant::platform::StatFile(plain, st);
  // Size and time come from the file itself here, while the .gz entry below passes zeros for both.
  vestrant::LogFileEntry entry{"big.log", plain, st.size, st.modified, false};
  Open("plain log", entry, run_dir);
#ifdef VESTRANT_HAVE_ZLIB
  const std::string gz = dir + "/big.log.gz";
  {
    gzFile out = gzopen(gz.c_str(), "wb6");
    std::ifstream in(plain, std::ios::binary);
    std::string buf(1 << 20, '\0');
    // The last, short read fails but still leaves its bytes in gcount: with 2.5 MiB, two reads
    // succeed, the third fails with 524288 bytes to write, and the fourth gets 0 and ends the
    // loop.
    while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0) {
      gzwrite(out, buf.data(), static_cast<unsigned>(in.gcount()));
    }
    gzclose(out);
  }
  Open("the same as .gz", vestrant::LogFileEntry{"big.log.gz", gz, 0, 0, true}, run_dir);
  std::remove(gz.c_str());
#endif
  // The peak covers the whole process so far, making the files and both openings included.
  std::printf("peak resident memory of the process: %ld MB\n", vestrant::bench::ProcStatusKb("VmHWM:") / 1024);
  std::remove(plain.c_str());
  // Removes a folder only when it is empty, so the files go first.
  std::remove(dir.c_str());
  return 0;
}
