#pragma once
// What a run of the game is told from the command line besides its clock: the local ad
// network's behaviour, a fixed calendar day, being offline, the debug cheat. Headless and
// windowed runs set up their scene the same way.
#include <optional>

#include "engine/platform/CalendarDate.h"
#include "engine/platform/LocalAdService.h"

namespace engine {
class Scene;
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
