#pragma once
// The saved player record. Elements 0 .. numMapUnlock-1 of roadsUnlock are, after
// every save, the very RoadData records of those roads.
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/RoadControlData.h"
#include "engine/store/JsonField.h"

// Empty base of the records the studio's utility library saves.
class VelkData {};

class PlayerData : public VelkData {
 public:
  bool soundOn = false;
  float soundVol = 0.0f;
  bool vibrateOn = false;
  bool adsOff = false;
  int numMapUnlock = 0;
  std::vector<std::shared_ptr<RoadControlData>> roadsUnlock;
  bool addBallGuide = false;
  bool addPinGuide = false;
  bool mergeGuide = false;
  int retentionDay = 0;
  std::string dateOpen;

  static constexpr auto kJsonFields = std::tuple{
      engine::JsonField{"soundOn", &PlayerData::soundOn},
      engine::JsonField{"soundVol", &PlayerData::soundVol},
      engine::JsonField{"vibrateOn", &PlayerData::vibrateOn},
      engine::JsonField{"adsOff", &PlayerData::adsOff},
      engine::JsonField{"numMapUnlock", &PlayerData::numMapUnlock},
      engine::JsonField{"roadsUnlock", &PlayerData::roadsUnlock},
      engine::JsonField{"addBallGuide", &PlayerData::addBallGuide},
      engine::JsonField{"addPinGuide", &PlayerData::addPinGuide},
      engine::JsonField{"mergeGuide", &PlayerData::mergeGuide},
      engine::JsonField{"retentionDay", &PlayerData::retentionDay},
      engine::JsonField{"dateOpen", &PlayerData::dateOpen},
  };
};
