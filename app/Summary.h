#pragma once
// The one-line JSON report of a run: money, maps and each road's counters, and on request
// what the HUD shows.
#include <cstdint>
#include <string>

struct GameWorld;

std::string MakeSummary(const GameWorld& world, double seconds, std::int64_t frames, bool withHud = false);
