#pragma once
// Tiered checks through one handler. PINSPIRAL_ASSERT guards cheap preconditions of
// the game's own code (a broken promise between two parts of the program, never bad
// input from outside) in every build; PINSPIRAL_VALIDATE guards costly invariants in
// the builds made with the PINSPIRAL_VALIDATE switch (the asan and debug presets).
#include "engine/base/BuildConfig.h"

namespace engine {

[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file, int line);

}  // namespace engine

// __FILE__ and __LINE__ rather than std::source_location: clang 14 cannot build the
// latter against this machine's standard library, and the fuzzer needs clang.
#define PINSPIRAL_ASSERT(cond, message)                                \
  do {                                                                 \
    if (!(cond)) [[unlikely]]                                          \
      ::engine::AssertFailed(#cond, message, __FILE__, __LINE__);      \
  } while (false)

#if PINSPIRAL_VALIDATE_ON
#define PINSPIRAL_VALIDATE(cond, message) PINSPIRAL_ASSERT(cond, message)
#else
#define PINSPIRAL_VALIDATE(cond, message) \
  do {                                    \
  } while (false)
#endif
