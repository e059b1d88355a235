#pragma once
// Tiered checks through one handler. PINSPIRAL_ASSERT guards cheap preconditions of
// the game's own code (a broken promise between two parts of the program, never bad
// input from outside); PINSPIRAL_VALIDATE guards costly invariants in debug builds.
#include <source_location>

namespace engine {

[[noreturn]] void AssertFailed(const char* condition, const char* message,
                               std::source_location where = std::source_location::current());

}  // namespace engine

#define PINSPIRAL_ASSERT(cond, message)                         \
  do {                                                          \
    if (!(cond)) [[unlikely]]                                   \
      ::engine::AssertFailed(#cond, message);                   \
  } while (false)

#ifdef NDEBUG
#define PINSPIRAL_VALIDATE(cond, message) \
  do {                                    \
  } while (false)
#else
#define PINSPIRAL_VALIDATE(cond, message) PINSPIRAL_ASSERT(cond, message)
#endif
