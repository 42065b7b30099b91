/*
 * Points descriptor 2 at an unnamed temporary file while the callback runs, then restores it from
 * a duplicate and reads the file back from its start.
 */
#include "tests/support/StandardErrorCapture.h"

#include <unistd.h>

#include <cstdio>

namespace testing_support {

std::string StandardErrorOf(const std::function<void()>& run) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return "(no temporary file)";
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  ::dup2(::fileno(file), STDERR_FILENO);
  run();
  // Text still buffered must reach the file before descriptor 2 is switched back.
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::string written;
  std::rewind(file);
  char block[4096];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) written.append(block, n);
  std::fclose(file);
  return written;
}

}  // namespace testing_support
