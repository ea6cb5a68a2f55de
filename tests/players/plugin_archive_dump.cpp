// Writes the embedded plugin archive to the file named on the command line,
// so the tests read the very bytes compiled into the manager.
#include <cstdio>

#include "players/plugin_archive.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: plugin_archive_dump OUTPUT\n");
    return 2;
  }
  const auto archive = vestrant::players::CompanionPluginArchive();
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  const bool ok = std::fwrite(archive.data(), 1, archive.size(), out) == archive.size();
  return (std::fclose(out) == 0 && ok) ? 0 : 1;
}
