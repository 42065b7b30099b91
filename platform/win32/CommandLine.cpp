#include "platform/win32/CommandLine.h"

namespace platform {

namespace {

bool Separator(char c) {
  unsigned char b = static_cast<unsigned char>(c);
  return b >= 1 && b <= 32;
}

void SkipSeparators(std::string_view line, std::size_t& i) {
  while (i < line.size() && Separator(line[i])) ++i;
}

}  // namespace

std::vector<std::string> SplitArguments(std::string_view line) {
  // A NUL ends the text, as it ends GetCommandLineA's string.
  line = line.substr(0, line.find('\0'));
  std::size_t i = 0;
  SkipSeparators(line, i);
  // The program's name.
  if (i < line.size() && line[i] == '"') {
    std::size_t close = line.find('"', i + 1);
    i = close == std::string_view::npos ? line.size() : close + 1;
  }
  while (i < line.size() && !Separator(line[i])) ++i;

  std::vector<std::string> args;
  for (;;) {
    SkipSeparators(line, i);
    // Pairs of quotes where an argument would begin are no argument.
    while (i + 1 < line.size() && line[i] == '"' && line[i + 1] == '"') {
      i += 2;
      SkipSeparators(line, i);
    }
    if (i >= line.size()) break;
    std::string arg;
    while (i < line.size() && !Separator(line[i])) {
      if (line[i] == '"') {
        std::size_t close = line.find('"', i + 1);
        if (close == std::string_view::npos) close = line.size();
        arg.append(line.substr(i + 1, close - i - 1));
        i = close < line.size() ? close + 1 : close;
      } else {
        arg += line[i++];
      }
    }
    // Only quotes with nothing between them (a lone quote at the end of the
    // line): no argument either.
    if (!arg.empty()) args.push_back(std::move(arg));
  }
  return args;
}

}  // namespace platform
