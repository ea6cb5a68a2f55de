// The Windows command-line split on arbitrary lines. What must hold: an
// argument list, quoted the way a Windows program quotes one for
// CreateProcess, splits back into the same list; so does the split of any
// line, re-joined.
#include <string>
#include <vector>

#include "base/command_line.h"
#include "fuzz_support.h"

namespace {

using namespace vestrant;

bool NeedsQuotes(std::string_view arg) {
  return arg.empty() || arg.find_first_of(" \t\r\n\"") != std::string_view::npos;
}

// The program name is taken up to the closing quote, backslashes and all;
// it can hold no quote of its own.
std::string QuoteProgram(std::string_view program) { return "\"" + std::string(program) + "\""; }

// The usual quoting of one argument: backslashes are doubled only where a
// quote follows them, and quotes are escaped.
std::string QuoteArgument(std::string_view arg) {
  if (!NeedsQuotes(arg)) return std::string(arg);
  std::string out = "\"";
  std::size_t slashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    if (c == '"') {
      out.append(slashes * 2 + 1, '\\');
    } else {
      out.append(slashes, '\\');
    }
    slashes = 0;
    out.push_back(c);
  }
  out.append(slashes * 2, '\\');
  out.push_back('"');
  return out;
}

std::string Join(const std::vector<std::string>& args) {
  std::string line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) line.push_back(' ');
    line += i == 0 ? QuoteProgram(args[i]) : QuoteArgument(args[i]);
  }
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);

  const std::vector<std::string> split = SplitCommandLine(line);
  if (!split.empty()) FUZZ_CHECK(split[0].find('"') == std::string::npos);
  FUZZ_CHECK(SplitCommandLine(Join(split)) == split);

  // An argument list made of the input: NUL bytes part the arguments.
  std::vector<std::string> args;
  std::string arg;
  for (char c : line) {
    if (c == '\0') {
      args.push_back(std::move(arg));
      arg.clear();
    } else {
      arg.push_back(c);
    }
  }
  args.push_back(std::move(arg));
  for (char& c : args[0]) {
    if (c == '"') c = '\'';
  }
  FUZZ_CHECK(SplitCommandLine(Join(args)) == args);
  return 0;
}
