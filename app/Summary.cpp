#include "app/Summary.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "engine/store/Storage.h"
#include "game/GameSetup.h"
#include "road/RoadManager.h"

std::string MakeSummary(const GameWorld& world, double seconds, std::int64_t frames) {
  nlohmann::ordered_json line;
  // Whole seconds print as an integer, the way they were given.
  if (seconds == std::floor(seconds) && seconds < 9.0e15)
    line["seconds"] = static_cast<std::int64_t>(seconds);
  else
    line["seconds"] = seconds;
  line["frames"] = frames;
  line["money"] = engine::PlayerPrefs::GetInt("Money", 0);
  const GameManager* game = world.gameManager;
  line["current_map"] = game != nullptr ? game->currentMapId : 0;
  line["maps_unlocked"] = game != nullptr ? game->PlayerSaveData.numMapUnlock : 0;
  line["pin_contacts"] = game != nullptr ? game->pinContactCount : 0;
  nlohmann::ordered_json roads = nlohmann::ordered_json::array();
  for (const RoadManager* road : world.roads) {
    nlohmann::ordered_json r;
    r["map"] = road->roadModel.Map;
    r["balls"] = road->BallsOnMap().size();
    r["queued"] = road->QueueBalls.size();
    r["pins"] = road->PinsOnMap().size();
    r["expand"] = road->expandTimes;
    r["ball_level"] = road->BallLevel;
    r["add_ball"] = road->addBallCount;
    r["add_pin"] = road->addPinCount;
    r["merge"] = road->mergeBallCount;
    roads.push_back(std::move(r));
  }
  line["roads"] = std::move(roads);
  return line.dump();
}
