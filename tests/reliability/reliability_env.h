#pragma once
// Counts of the reliability tests: the full counts by default, fewer where
// the environment says so (CI runs them scaled down).
#include <cstdlib>
#include <string>

namespace vestrant::reliability {

inline int EnvCount(const char* name, int full) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return full;
  const int n = std::atoi(v);
  return n > 0 ? n : full;
}

}  // namespace vestrant::reliability
