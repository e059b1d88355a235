#pragma once
// The saved player record. Elements 0 .. numMapUnlock-1 of roadsUnlock are, after
// every save, the very RoadData records of those roads.
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/RoadControlData.h"
#include "engine/store/JsonField.h"

// Empty base of the records the studio's utility library saves.
class VelkData {};

// Where the player's money came from and went, summed over the whole life of the save:
// pins' pay-outs, the special ball's pay-outs, the debug cheat's jumps (signed: it sets
// the money to a fixed sum), and what each kind of purchase took. A save from before
// these totals reads them as zeros.
class MoneyTotals {
 public:
  std::int64_t pins = 0;
  std::int64_t special = 0;
  std::int64_t cheat = 0;
  std::int64_t spentBall = 0;
  std::int64_t spentPin = 0;
  std::int64_t spentMerge = 0;
  std::int64_t spentLoop = 0;
  std::int64_t spentMap = 0;
  std::int64_t spentSpecial = 0;

  static constexpr auto kJsonFields = std::tuple{
      engine::JsonField{"pins", &MoneyTotals::pins},
      engine::JsonField{"special", &MoneyTotals::special},
      engine::JsonField{"cheat", &MoneyTotals::cheat},
      engine::JsonField{"spentBall", &MoneyTotals::spentBall},
      engine::JsonField{"spentPin", &MoneyTotals::spentPin},
      engine::JsonField{"spentMerge", &MoneyTotals::spentMerge},
      engine::JsonField{"spentLoop", &MoneyTotals::spentLoop},
      engine::JsonField{"spentMap", &MoneyTotals::spentMap},
      engine::JsonField{"spentSpecial", &MoneyTotals::spentSpecial},
  };
};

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
  MoneyTotals moneyTotals;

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
      engine::JsonField{"moneyTotals", &PlayerData::moneyTotals},
  };
};
