#pragma once
// The game's enumerations. Their values are stored as plain integers in the save
// file, so they never change.
#include <utility>

enum class BallModelType : int {
  LEVEL1 = 0,
  LEVEL2 = 1,
  LEVEL3 = 2,
  LEVEL4 = 3,
  LEVEL5 = 4,
  LEVEL6 = 5,
  LEVEL7 = 6,
  LEVEL8 = 7,
};
inline constexpr int kBallLevelCount = 8;

// Range the save loader accepts for a stored level (found by the serialiser through ADL).
constexpr std::pair<int, int> JsonEnumLimits(BallModelType) { return {0, kBallLevelCount - 1}; }

enum class ButtonType : int {
  ADDBALL = 0,
  ADDPIN = 1,
  ADDROUTE = 2,
  MERGEBALL = 3,
  NEXTMAP = 4,
  PREVIOUSMAP = 5,
  SPECIALBALL = 6,
};

enum class ThemeSkin : int {
  DEFAULT = 0,
  SLIME = 1,
  FRUIT = 2,
};
constexpr std::pair<int, int> JsonEnumLimits(ThemeSkin) { return {0, 2}; }

// What a purchase bought, for the money's books (the save names each kind's total).
enum class PurchaseKind : int {
  Ball = 0,
  Pin = 1,
  Merge = 2,
  Loop = 3,
  Map = 4,
  Special = 5,
};
inline constexpr int kPurchaseKindCount = 6;

// "ball", "pin", "merge", "loop", "map", "special": the kind's name in reports.
constexpr const char* PurchaseKindName(PurchaseKind kind) {
  switch (kind) {
    case PurchaseKind::Ball: return "ball";
    case PurchaseKind::Pin: return "pin";
    case PurchaseKind::Merge: return "merge";
    case PurchaseKind::Loop: return "loop";
    case PurchaseKind::Map: return "map";
    case PurchaseKind::Special: return "special";
  }
  return "?";
}
