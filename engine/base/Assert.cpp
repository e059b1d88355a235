/*
 * Prints a failed check with its place and message to stderr, then aborts without returning.
 */
#include "engine/base/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

void AssertFailed(const char* condition, const char* message, const char* file, int line) {
  std::fprintf(stderr, "pinspiral: internal error at %s:%d: %s (%s)\n", file, line, message, condition);
  std::abort();
}

}  // namespace engine
