#pragma once
// Lays out the heads-up display for a phone held upright and wires its buttons to the
// game controller: money at the top, the income panel beside it, the map buttons at the
// sides, the ball catalogue and the four action buttons at the bottom, the new-ball
// popup, the tutorial hand and the messages.
#include "game/GameSetup.h"

namespace engine {
class Scene;
}

// Needs the game controller and the roads of world; fills world.hud and world.popupClose.
void BuildHud(engine::Scene& scene, const SceneConfig& config, GameWorld& world);
