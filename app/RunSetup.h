#pragma once
// What a run of the game is told from the command line besides its clock: the local ad
// network's behaviour, a fixed calendar day, being offline, the debug cheat. Headless and
// windowed runs set up their scene the same way.
#include <optional>

#include "engine/platform/CalendarDate.h"
#include "engine/platform/LocalAdService.h"

namespace engine {
class Scene;
class Storage;
}
struct GameWorld;

struct RunOptions {
  engine::LocalAdMode ads = engine::LocalAdMode::Fill;
  std::optional<engine::CalendarDate> today;
  bool offline = false;
  bool cheat = false;
};

enum class RunClock {
  // A headless run: the scene's own virtual clock. The ad network counts its delays in
  // seconds of play and closes each ad after a few seconds, as no player is there to.
  Virtual,
  // A window: the wall clock; the player closes the ads.
  Wall,
};

// Adds the back-ends the options configure; call before the game is built.
void AddRunServices(engine::Scene& scene, const RunOptions& options, RunClock clock);
// What the options change in the built game (the cheat button).
void ApplyRunOptions(const GameWorld& world, const RunOptions& options);

// Exit code of a run that could not write all of its progress by its end.
inline constexpr int kExitNotSaved = 3;

// The end of a run's files: every waiting file gets its last try. Says on stderr which
// ones could not be written (the run then ends with kExitNotSaved); true when all were.
bool CloseStorage(engine::Storage& storage);
