#pragma once
// Which installed Java runs the server, and why: the server jar's own need
// first, then the runtime that last started it, then Java 8 (what old
// servers were made for); a runtime the user chose stays chosen.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/java_runtime.h"
#include "config/settings.h"
#include "platform/run_dir.h"

namespace vestrant {

struct JavaChoiceInput {
  std::vector<JavaRuntimeInfo> installed;
  // The release the server jar names (version.json), if it names one.
  std::optional<int> jar_needs;
  // The path the user chose and saved, when it is there; it wins.
  std::string user_chosen;
  // The runtime that last started this jar, when it is there.
  std::string last_started;
};

struct JavaChoice {
  enum class Reason {
    kUserChosen,
    kJarNeeds,
    kJarNeedsUnmet,  // nothing installed is new enough; the newest is taken
    kLastStarted,
    kJava8,
    kNewest,
    kNone,
  };
  Reason reason = Reason::kNone;
  std::string path;  // the launcher; empty with kNone
  int release = 0;   // 0 when unknown (a path the user chose, say)
  int needs = 0;     // the jar's need, 0 when it names none
};

JavaChoice ChooseJavaForServer(const JavaChoiceInput& in);

// The settings page's line: which runtime will be used and why.
std::string JavaChoiceText(const JavaChoice& choice);

// The input as the settings file and the run directory have it now. A path
// the user chose counts only while it is there, unless `chosen_just_now`
// (the page was saved with it a moment ago).
JavaChoiceInput JavaChoiceInputFor(const Settings& settings, const RunDir& run_dir,
                                   std::vector<JavaRuntimeInfo> installed, bool chosen_just_now = false);

// The launch of `jar` with `java` recorded, for the next choice.
void NoteJavaStartedServer(const Settings& settings, std::string_view java, std::string_view jar);

}  // namespace vestrant
