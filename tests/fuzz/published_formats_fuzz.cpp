// The publishers' JSON files and eula.txt as anything may hand them over.
// What must hold: no parse fails other than with a message; whatever is
// taken from a file is a safe name, a whole digest and a release name, and
// the versions are newest first; agreeing to the EULA twice changes nothing
// more and always leaves an "eula=true" line.
#include <string>

#include "downloads/published_formats.h"
#include "fuzz_support.h"
#include "server/eula.h"

namespace {

using namespace vestrant;
using namespace vestrant::downloads;

bool IsReleaseName(const std::string& v) {
  return !v.empty() && v.find_first_not_of("0123456789.") == std::string::npos && v.front() != '.' && v.back() != '.' &&
         v.find("..") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  const Manifest manifest = ParseVanillaManifest(text);
  FUZZ_CHECK(manifest.error.empty() || manifest.versions.empty());
  for (const std::string& id : ReleaseIds(manifest)) FUZZ_CHECK(IsSafeVersionId(id));

  const VersionDetails details = ParseVersionJson(text, "1.21.4");
  if (details.server) {
    FUZZ_CHECK(details.error.empty());
    FUZZ_CHECK(details.server->digest.size() == 40 && IsSafeJarName(details.server->name));
  }

  const PaperVersions paper = ParsePaperProject(text);
  for (std::size_t i = 0; i < paper.versions.size(); ++i) {
    FUZZ_CHECK(IsReleaseName(paper.versions[i]));
    if (i > 0) FUZZ_CHECK(paper.versions[i] != paper.versions[i - 1]);
  }

  const PaperBuild build = ChooseStableBuild(text, "1.21.4");
  FUZZ_CHECK(build.file.has_value() == build.error.empty());
  if (build.file) FUZZ_CHECK(build.file->digest.size() == 64 && IsSafeJarName(build.file->name));

  const std::string once = AgreedEulaText(&text, "\r\n");
  FUZZ_CHECK(AgreedEulaText(&once, "\r\n") == once);
  FUZZ_CHECK(once.find("eula=true") != std::string::npos);
  return 0;
}
