// Scene numbers and counts that are valid JSON but no scene the game can run: each is
// refused with a message naming the member, and every limit lets the shipped scene by.
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "game/SceneLoader.h"

namespace {

// Each case spoils one thing in a scene that is otherwise valid, so a refusal can be traced to
// that member. The value 3e38 is still a finite float, so a check for infinity alone would let it
// by; it takes a real upper limit to refuse it. NaN compares false with every bound, so a range
// check has to be written to fail on it.
TEST(SceneBounds, HostileNumbersAndCountsAreRefused) {
  std::string error;
  const SceneConfig base = *LoadDefaultScene(&error);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Some rows stand right at a limit: a ball speed of 1000 and 32 sounds are accepted, while nine
  // maps and 129 road points are one too many. Moving a limit in the validator means changing
  // these rows and the message parts they look for.
  const struct {
    const char* what;
    std::function<void(SceneConfig&)> change;
    const char* says;  // empty: accepted
  } cases[] = {
      {"the shipped scene", [](SceneConfig&) {}, ""},
      {"a ball speed of 3e38", [](SceneConfig& s) { s.ball.speed = 3e38f; }, "ball speed"},
      {"a ball speed at the limit", [](SceneConfig& s) { s.ball.speed = 1000.0f; }, ""},
      {"a follow speed of 3e38", [](SceneConfig& s) { s.defaultSpeedGlobal = 3e38f; }, "defaultSpeedGlobal"},
      {"a special-ball speed of 3e38", [](SceneConfig& s) { s.specialBall.speed = 3e38f; }, "specialBall"},
      {"a special ball of no size", [](SceneConfig& s) { s.specialBall.radius = -1.0f; }, "specialBall"},
      {"a tap multiplier of 1e9", [](SceneConfig& s) { s.speedTap = 1e9f; }, "speedTap"},
      {"an offer that never ends", [&](SceneConfig& s) { s.OfferLastTimes = inf; }, "OfferLastTimes"},
      {"a cool-down that is no number", [&](SceneConfig& s) { s.OfferCoolDown = nan; }, "OfferCoolDown"},
      {"a negative camera size", [](SceneConfig& s) { s.camera.orthographicSize = -8.0f; }, "orthographicSize"},
      {"a camera size of 3e38", [](SceneConfig& s) { s.camera.orthographicSize = 3e38f; }, "orthographicSize"},
      {"a drop speed of 3e38", [](SceneConfig& s) { s.maps[0].DropSpeed = 3e38f; }, "DropSpeed"},
      {"a height step of -3e38", [](SceneConfig& s) { s.maps[1].roadPointHeightDrop = -3e38f; }, "roadPointHeightDrop"},
      {"a position of 3e38", [](SceneConfig& s) { s.maps[0].roadPoints[2].y = 3e38f; }, "position"},
      {"nine maps", [](SceneConfig& s) { s.maps.resize(9, s.maps[0]); }, "at most 8 maps"},
      {"129 road points", [](SceneConfig& s) { s.maps[0].roadPoints.resize(129, s.maps[0].roadPoints.back()); },
       "at most 128 points"},
      {"100,000 identical road points",
       [](SceneConfig& s) { s.maps[2].roadPoints.assign(100000, s.maps[2].roadPoints[0]); }, "at most 128 points"},
      {"a long route to add", [](SceneConfig& s) { s.maps[0].routeToAdd.assign(500, glm::vec3(1.0f)); },
       "at most 128 points"},
      {"a long tube", [](SceneConfig& s) { s.maps[0].tubePoints.resize(33, s.maps[0].tubePoints.back()); },
       "tubePoints"},
      {"a tall queue", [](SceneConfig& s) { s.maps[0].queueMarkers.resize(100, glm::vec3(0.0f)); }, "queueMarkers"},
      {"a million balls a loop", [](SceneConfig& s) { s.maps[0].roadModel.MaxBallPerRoute = 1000000; },
       "MaxBallPerRoute"},
      {"a million pins a loop", [](SceneConfig& s) { s.maps[0].roadModel.MaxPinPerRoute = 1000000; },
       "MaxPinPerRoute"},
      {"100,000 sounds", [](SceneConfig& s) { s.sounds.resize(100000, s.sounds[0]); }, "at most 32 sounds"},
      {"32 sounds", [](SceneConfig& s) { s.sounds.resize(32, s.sounds[0]); }, ""},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that one change cannot cause the refusal expected of the
    // next.
    SceneConfig scene = base;
    c.change(scene);
    error.clear();
    const bool accepted = ValidateScene(scene, &error);
    if (*c.says == '\0') {
      EXPECT_TRUE(accepted) << c.what << ": " << error;
    } else {
      EXPECT_FALSE(accepted) << c.what;
      // Only a part of the message is compared, enough to show that the right member or limit was
      // named and not some other check that happened to fail first.
      EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
  }
}

// The match ignores case and also covers a game file's name followed by a dot and more, so
// "PREFS.JSON" and "prefs.json.bak" are owned. A longer ending or beginning without that dot is
// not: "prefs.json5" and "myprefs.json" stay free.
TEST(SceneBounds, TheGamesOwnFilesAreNoSaveName) {
  const struct {
    const char* name;
    bool owned;
  } cases[] = {
      {"prefs.json", true},         {"analytics.jsonl", true},       {"PREFS.JSON", true},
      {"prefs.json.bak", true},     {"prefs.json.tmp", true},        {"analytics.jsonl.corrupt-1", true},
      {"playerdata.json", false},   {"myprefs.json", false},         {"prefs.json5", false},
      {"analytics.json", false},    {"prefs", false},
  };
  std::string error;
  // One scene serves all the cases, because each of them overwrites saveName and touches nothing
  // else.
  SceneConfig scene = *LoadDefaultScene(&error);
  for (const auto& c : cases) {
    EXPECT_EQ(IsGameOwnedFileName(c.name), c.owned) << c.name;
    scene.saveName = c.name;
    error.clear();
    // The scene is valid apart from its name, so the result hangs on ownership alone. A free name
    // added to the table must therefore also pass the other save name rules.
    EXPECT_EQ(ValidateScene(scene, &error), !c.owned) << c.name;
    if (c.owned) {
      EXPECT_NE(error.find("one of the game's own files"), std::string::npos) << error;
    }
  }
}

}  // namespace
