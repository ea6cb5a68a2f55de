#include "config/java_choice.h"

#include "config/java_version.h"
#include "config/server_jar.h"
#include "platform/fs.h"

namespace vestrant {

namespace {

std::string Launcher(const JavaRuntimeInfo& r) { return r.binDir + std::string(JavaLauncherName()); }

// Of two runtimes of one release, the later update.
bool Newer(const JavaRuntimeInfo& a, const JavaRuntimeInfo& b) { return CompareJavaVersions(a.version, b.version) > 0; }

JavaChoice Take(JavaChoice::Reason reason, const JavaRuntimeInfo& r, int needs) {
  return {reason, Launcher(r), JavaFeatureVersion(r.version), needs};
}

std::string Release(int release) { return "Java " + std::to_string(release); }

constexpr std::string_view kUnpinHint = "清空并保存即由开服器选择";
constexpr std::string_view kNoJavaHint = "请安装 Java 后重新打开开服器，或在上方设置java路径";

}  // namespace

JavaChoice ChooseJavaForServer(const JavaChoiceInput& in) {
  const int needs = in.jar_needs.value_or(0);
  auto release_of = [&](const std::string& path) {
    for (const JavaRuntimeInfo& r : in.installed) {
      if (Launcher(r) == path) return JavaFeatureVersion(r.version);
    }
    return 0;
  };
  if (!in.user_chosen.empty()) {
    return {JavaChoice::Reason::kUserChosen, in.user_chosen, release_of(in.user_chosen), needs};
  }
  const JavaRuntimeInfo* newest = nullptr;
  for (const JavaRuntimeInfo& r : in.installed) {
    if (!newest || Newer(r, *newest)) newest = &r;
  }
  if (in.jar_needs) {
    // The lowest release that is enough: newer ones drop what old servers
    // and their mods still use.
    const JavaRuntimeInfo* best = nullptr;
    for (const JavaRuntimeInfo& r : in.installed) {
      const int release = JavaFeatureVersion(r.version);
      if (release < needs) continue;
      const int best_release = best ? JavaFeatureVersion(best->version) : 0;
      if (!best || release < best_release || (release == best_release && Newer(r, *best))) best = &r;
    }
    if (best) return Take(JavaChoice::Reason::kJarNeeds, *best, needs);
    if (newest) return Take(JavaChoice::Reason::kJarNeedsUnmet, *newest, needs);
    return {JavaChoice::Reason::kNone, {}, 0, needs};
  }
  if (!in.last_started.empty()) {
    return {JavaChoice::Reason::kLastStarted, in.last_started, release_of(in.last_started), needs};
  }
  const JavaRuntimeInfo* java8 = nullptr;
  for (const JavaRuntimeInfo& r : in.installed) {
    if (JavaFeatureVersion(r.version) == 8 && (!java8 || Newer(r, *java8))) java8 = &r;
  }
  if (java8) return Take(JavaChoice::Reason::kJava8, *java8, needs);
  if (newest) return Take(JavaChoice::Reason::kNewest, *newest, needs);
  return {};
}

std::string JavaChoiceText(const JavaChoice& c) {
  const std::string which = c.release > 0 ? " " + Release(c.release) : std::string();
  switch (c.reason) {
    case JavaChoice::Reason::kUserChosen:
      if (c.needs > 0 && c.release > 0 && c.release < c.needs) {
        return "将使用您选择的" + (c.release > 0 ? which : " Java") + "（服务端要求 " + Release(c.needs) +
               "，可能无法启动；" + std::string(kUnpinHint) + "）";
      }
      return "将使用您选择的" + (c.release > 0 ? which : " Java") + "（" + std::string(kUnpinHint) + "）";
    case JavaChoice::Reason::kJarNeeds:
      return "将使用" + which + "（服务端要求 " + Release(c.needs) + "）";
    case JavaChoice::Reason::kJarNeedsUnmet:
      return "将使用" + which + "（服务端要求 " + Release(c.needs) + "，但未找到这个或更新版本的 Java）";
    case JavaChoice::Reason::kLastStarted:
      return c.release > 0 ? "将使用" + which + "（上次启动此服务端所用的 Java）"
                           : std::string("将使用上次启动此服务端所用的 Java");
    case JavaChoice::Reason::kJava8:
      return "将使用 Java 8（服务端未注明所需版本，优先使用 Java 8）";
    case JavaChoice::Reason::kNewest:
      return "将使用" + which + "（服务端未注明所需版本）";
    case JavaChoice::Reason::kNone:
      break;
  }
  if (c.needs > 0) return "未找到 Java（服务端要求 " + Release(c.needs) + "），" + std::string(kNoJavaHint);
  return "未找到 Java，" + std::string(kNoJavaHint);
}

JavaChoiceInput JavaChoiceInputFor(const Settings& settings, const RunDir& run_dir,
                                   std::vector<JavaRuntimeInfo> installed, bool chosen_just_now) {
  JavaChoiceInput in;
  in.installed = std::move(installed);
  const std::string jar = settings.Read(setting::kName);
  if (!jar.empty()) in.jar_needs = ServerJarJavaVersion(run_dir.File(jar));
  const std::string java = settings.Read(setting::kJava);
  if (FlagIsOn(settings.Read(setting::kJavaPinned)) && !java.empty() &&
      (chosen_just_now || platform::IsRegularFile(java))) {
    in.user_chosen = java;
  }
  const std::string last = settings.Read(setting::kLastJava);
  if (!jar.empty() && settings.Read(setting::kLastJavaJar) == jar && platform::IsRegularFile(last)) {
    in.last_started = last;
  }
  return in;
}

void NoteJavaStartedServer(const Settings& settings, std::string_view java, std::string_view jar) {
  if (java.empty() || jar.empty()) return;
  if (settings.Read(setting::kLastJava) == java && settings.Read(setting::kLastJavaJar) == jar) return;
  settings.WriteSettings({setting::kLastJava.With(java), setting::kLastJavaJar.With(jar)});
}

}  // namespace vestrant
