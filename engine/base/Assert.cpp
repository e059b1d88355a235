#include "engine/base/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

void AssertFailed(const char* condition, const char* message, std::source_location where) {
  std::fprintf(stderr, "pinspiral: internal error at %s:%u: %s (%s)\n", where.file_name(),
               static_cast<unsigned>(where.line()), message, condition);
  std::abort();
}

}  // namespace engine
