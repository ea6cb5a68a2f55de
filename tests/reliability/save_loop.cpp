// The child of the crash-safe-save test: saves the settings, task,
// properties and custom-argument files through the manager's own code, one
// step after another as the plan says, and reports each finished step on
// its standard output, until it is killed (or has done the number of steps
// given as a second argument).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/settings.h"
#include "platform/run_dir.h"
#include "properties/properties_file.h"
#include "reliability/save_plan.h"
#include "tasks/task_store.h"

using namespace vestrant;
using namespace vestrant::reliability;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s RUN_DIR [STEPS]\n", argv[0]);
    return 2;
  }
  const long long steps = argc > 2 ? std::atoll(argv[2]) : -1;
  RunDir run_dir(argv[1]);
  Settings settings(run_dir);
  TaskStore tasks(run_dir);
  PropertiesFile properties(run_dir);
  if (properties.LoadProperties() != PropertiesLoad::kLoaded) return 3;

  for (long long step = 0; steps < 0 || step < steps; ++step) {
    const SavedFile file = FileOfStep(step);
    const long long v = VersionOfStep(step);
    const std::string value = ValueOf(file, v);
    bool ok = false;
    switch (file) {
      case SavedFile::kSettings:
        ok = settings.WriteSetting("VestrantPad", SettingsKey(v), value);
        break;
      case SavedFile::kTasks:
        ok = tasks.Write(TaskSection(v), TaskKey(v), value);
        break;
      case SavedFile::kProperties:
        ok =
            properties.SetPropertyValue(PropertyKey(v), value) && properties.SaveProperties() == PropertiesSave::kSaved;
        break;
      case SavedFile::kCustomArgs:
        ok = settings.WriteCustomArgs(value);
        break;
    }
    if (!ok) {
      std::fprintf(stderr, "save %lld failed\n", step);
      return 1;
    }
    const std::string line = std::to_string(step) + "\n";
    if (::write(1, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
  }
  return 0;
}
