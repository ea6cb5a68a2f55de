// A manager killed while it saves loses nothing: a child saves the settings,
// task, properties and custom-argument files in a loop and is killed with
// SIGKILL at a random moment, a few hundred times; after every kill each
// file is the version before the save in flight or the one after it, byte
// for byte, never anything in between.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "base/ini.h"
#include "platform/child_process.h"
#include "platform/run_dir.h"
#include "properties/properties_file.h"
#include "reliability/reliability_env.h"
#include "reliability/save_plan.h"
#include "support/temp_dir.h"

namespace vestrant::reliability {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

const char* const kFileNames[kFiles] = {"vestrant.cfg", "MCtime.cfg", "server.properties", "VestrantRun.txt"};

// The content of a file at a version (-1: before the first save). Each key
// is rewritten every kKeysPerFile versions, so the last kKeysPerFile saves
// decide the content.
std::string Expected(SavedFile file, long long version) {
  std::string text;
  switch (file) {
    case SavedFile::kSettings:
      text = BaseSettings();
      break;
    case SavedFile::kTasks:
      text = BaseTasks();
      break;
    case SavedFile::kProperties:
      text = BaseProperties();
      break;
    case SavedFile::kCustomArgs:
      return version < 0 ? BaseCustomArgs() : ValueOf(file, version);
  }
  PropertiesFile properties(RunDir("/nonexistent"));
  properties.SetText(text);
  for (long long v = std::max(0LL, version - kKeysPerFile + 1); v <= version; ++v) {
    const std::string value = ValueOf(file, v);
    if (file == SavedFile::kSettings) text = ini::SetValue(text, "VestrantPad", SettingsKey(v), value, "\n");
    if (file == SavedFile::kTasks) text = ini::SetValue(text, TaskSection(v), TaskKey(v), value, "\n");
    if (file == SavedFile::kProperties) properties.SetPropertyValue(PropertyKey(v), value);
  }
  return file == SavedFile::kProperties ? properties.Text() : text;
}

void WriteBaseFiles(const std::string& dir) {
  for (int f = 0; f < kFiles; ++f) {
    WriteFile(dir + "/" + kFileNames[f], Expected(static_cast<SavedFile>(f), -1));
  }
}

// The last step the child reported as finished; -1 for none.
long long LastStep(const std::string& out) {
  std::size_t end = out.rfind('\n');
  if (end == std::string::npos) return -1;
  std::size_t begin = out.rfind('\n', end - 1);
  begin = begin == std::string::npos ? 0 : begin + 1;
  return std::stoll(out.substr(begin, end - begin));
}

TEST(CrashSafeSave, ChildSavesEveryVersionThePlanNames) {
  TempDir dir;
  WriteBaseFiles(dir.Path());
  auto child = platform::ChildProcess::Start("\"" + std::string(VESTRANT_SAVE_LOOP) + "\" \"" + dir.Path() + "\" 48",
                                             dir.Path(), 0);
  ASSERT_TRUE(child);
  std::string out;
  for (std::string chunk; !(chunk = child->Read(4096)).empty();) out += chunk;
  ASSERT_EQ(LastStep(out), 47) << out;
  for (int f = 0; f < kFiles; ++f) {
    EXPECT_EQ(ReadFile(dir.File(kFileNames[f])), Expected(static_cast<SavedFile>(f), 11)) << kFileNames[f];
  }
}

TEST(CrashSafeSave, EveryFileIsOldOrNewAfterEveryKill) {
  const int kills = EnvCount("VESTRANT_SAVE_KILLS", 300);
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  TempDir dir;
  const std::string run = dir.File("run");

  int in_flight_found = 0;  // kills after which a file already held the save in flight
  int mid_write = 0;        // kills that left a half-written temporary file
  int while_saving = 0;     // kills that fell after the child's first save, in its saving loop
  long long steps = 0;
  for (int round = 0; round < kills; ++round) {
    std::filesystem::remove_all(run);
    std::filesystem::create_directory(run);
    WriteBaseFiles(run);
    auto child = platform::ChildProcess::Start("\"" + std::string(VESTRANT_SAVE_LOOP) + "\" \"" + run + "\"", run, 0);
    ASSERT_TRUE(child);
    // Mostly once the saving runs; now and then at once, while it starts.
    if (random() % 8 != 0) child->WaitReadable(60000);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 25000));
    ASSERT_TRUE(child->Terminate()) << "the child ended by itself in round " << round;
    std::string out;
    for (std::string chunk; !(chunk = child->Read(4096)).empty();) out += chunk;
    while (child->IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    const long long last = LastStep(out);
    steps += last + 1;
    while_saving += last >= 0;
    for (int f = 0; f < kFiles; ++f) {
      const SavedFile file = static_cast<SavedFile>(f);
      const long long done = last >= f ? (last - f) / kFiles : -1;
      const std::string found = ReadFile(run + "/" + kFileNames[f]);
      const bool old_version = found == Expected(file, done);
      const bool new_version = found == Expected(file, done + 1);
      ASSERT_TRUE(old_version || new_version) << kFileNames[f] << " is torn after round " << round
                                              << " (last finished step " << last << ", " << found.size() << " bytes)";
      in_flight_found += new_version;
    }
    for (const auto& e : std::filesystem::directory_iterator(run)) {
      if (e.path().filename().string().find(".tmp-") != std::string::npos) ++mid_write;
    }
  }
  std::printf(
      "[ figures  ] %d kills, %d of them in the saving loop, %lld saves finished in all, %d kills found the "
      "save in flight done, %d left a half-written temporary file beside its file\n",
      kills, while_saving, steps, in_flight_found, mid_write);
  // How many saves a kill lets finish depends on the machine's speed; that
  // most kills fall once the saving has begun does not.
  EXPECT_GT(while_saving, kills / 2) << "the kills should mostly fall while the child saves";
}

}  // namespace
}  // namespace vestrant::reliability
