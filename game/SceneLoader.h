#pragma once
// Reads and checks a scene file. A scene is taken whole or not at all: any fault
// leaves the caller with a message and nothing applied.
#include <optional>
#include <string>
#include <string_view>

#include "game/SceneConfig.h"

// The scene built into the game.
std::optional<SceneConfig> LoadDefaultScene(std::string* error);
std::optional<SceneConfig> ParseScene(std::string_view text, std::string* error);
std::optional<SceneConfig> LoadSceneFile(const std::string& path, std::string* error);
// Checks what the set-up relies on (counts of points, markers, colours; plain save name).
bool ValidateScene(const SceneConfig& scene, std::string* error);
