/*
 * Reads the built game and reports it as a single line of JSON, changing nothing in the world. The
 * small helpers turn labels, buttons and catalogue cells into JSON values, HudOf joins them into
 * the HUD part, and MakeSummary adds that to the counters of money, maps, roads and ads. The
 * ordered JSON type prints keys in the order they are set here, so moving an assignment moves its
 * key in the output. Where a manager, service or widget is absent, a zero, false, empty text or
 * null stands in for its value.
 */
#include "app/Summary.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "engine/platform/LocalAdService.h"
#include "engine/platform/LocalAnalyticsSink.h"
#include "engine/scene/GameObject.h"
#include "engine/store/Storage.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/WidgetRaycast.h"
#include "game/GameSetup.h"
#include "road/RoadManager.h"
#include "ui/UIBallLayout.h"
#include "ui/UIBallTypeOnMap.h"
#include "ui/UIButtonOffer.h"
#include "ui/UIManager.h"
#include "ui/UIUnlockButton.h"

namespace {

std::string LabelText(const engine::Text* label) { return label != nullptr ? label->GetText() : std::string(); }

// Hundredths of a pixel are plenty, and keep the line short.
double Pixels(float value) { return std::round(static_cast<double>(value) * 100.0) / 100.0; }

// Where the button catches touches, in screen pixels from the lower left: the space of a
// touch script (540 x 960 in a headless run). Null when it is not on a screen canvas.
nlohmann::ordered_json RectOf(const engine::Button* button) {
  // A null pointer returned here becomes a JSON null, so the "rect" key stays in the output
  // without a rectangle.
  if (button == nullptr) return nullptr;
  const engine::Canvas* canvas = engine::FindCanvas(button->gameObject());
  engine::Rect rect;
  if (canvas == nullptr || !engine::ScreenRectOf(button->gameObject(), *canvas, rect)) return nullptr;
  nlohmann::ordered_json r;
  // Pixels rounds to two decimals: 12.3456 becomes 1234.56, then 1235, and prints as 12.35.
  r["left"] = Pixels(rect.min.x);
  r["bottom"] = Pixels(rect.min.y);
  r["right"] = Pixels(rect.max.x);
  r["top"] = Pixels(rect.max.y);
  return r;
}

// Label and button may each be null. With neither, the result is an empty label, interactable
// false and a null rect, so a reader finds the same three keys either way.
nlohmann::ordered_json ButtonOf(const engine::Text* label, const engine::Button* button) {
  nlohmann::ordered_json b;
  b["label"] = LabelText(label);
  // This is the button's own flag; it does not tell whether the button is shown.
  b["interactable"] = button != nullptr && button->interactable;
  b["rect"] = RectOf(button);
  return b;
}

nlohmann::ordered_json PricedButton(const UIUnlockButton* button) {
  return button != nullptr ? ButtonOf(button->_costToUnlock, button->_btn) : ButtonOf(nullptr, nullptr);
}

nlohmann::ordered_json OfferButton(const UIButtonOffer* offer) {
  return offer != nullptr ? ButtonOf(offer->txtBtn, offer->_btn) : ButtonOf(nullptr, nullptr);
}

// Shown on screen: the button and every object above it are active.
bool Visible(const UIUnlockButton* button) {
  // A missing button counts as hidden. Without an inner _btn, the UIUnlockButton's own active
  // state decides.
  if (button == nullptr) return false;
  return button->_btn != nullptr ? button->_btn->IsActive() : button->IsActive();
}

// The HUD as a player reads it: label texts as written, flags as set.
nlohmann::ordered_json HudOf(const UIManager* hud) {
  if (hud == nullptr) return nullptr;
  nlohmann::ordered_json h;
  h["money"] = LabelText(hud->_txtGold);
  h["add_ball"] = PricedButton(hud->_btnAddBall);
  h["add_pin"] = PricedButton(hud->_btnAddPin);
  h["merge"] = PricedButton(hud->_btnMergeBall);
  h["add_route"] = PricedButton(hud->_btnAddRoute);
  h["next_map"] = PricedButton(hud->_btnNextmap);
  h["previous_map_visible"] = Visible(hud->_btnPrevMap);
  h["previous_map_rect"] = RectOf(hud->_btnPrevMap != nullptr ? hud->_btnPrevMap->_btn : nullptr);
  h["extra_ball"] = OfferButton(hud->_btnRwExtraBall);
  h["special_ball"] = OfferButton(hud->_btnRwSpecialBall);
  h["speed"] = OfferButton(hud->_btnRwSpeed);
  nlohmann::ordered_json cells = nlohmann::ordered_json::array();
  if (hud->ballLayout != nullptr) {
    // Null cells are skipped, so a position in the output can be lower than the cell's position in
    // the layout's list.
    for (const UIBallTypeOnMap* cell : hud->ballLayout->ListBallType()) {
      if (cell == nullptr) continue;
      nlohmann::ordered_json c;
      c["level"] = LabelText(cell->_ballLevel);
      // The lock object decides when there is one, so the report follows the picture on screen;
      // the cell's flag is the fallback.
      c["locked"] = cell->_lockModel != nullptr ? cell->_lockModel->activeSelf() : !cell->_isUnlock;
      c["count"] = LabelText(cell->_numOfBallType);
      c["income"] = LabelText(cell->_income);
      cells.push_back(std::move(c));
    }
  }
  h["catalogue"] = std::move(cells);
  return h;
}

}  // namespace

// A `seconds` of 60.0 equals its floor and prints as 60, while 2.5 stays 2.5. The 9.0e15 bound
// keeps the cast inside int64 and within the range where a double holds whole numbers exactly.
std::string MakeSummary(const GameWorld& world, double seconds, std::int64_t frames, bool withHud) {
  nlohmann::ordered_json line;
  // Whole seconds print as an integer, the way they were given.
  if (seconds == std::floor(seconds) && seconds < 9.0e15)
    line["seconds"] = static_cast<std::int64_t>(seconds);
  else
    line["seconds"] = seconds;
  line["frames"] = frames;
  // The balance comes from the preferences and the flows below from the game manager's own
  // counters, so the two can be checked against each other: a start of 100, 50 from pins and 30
  // spent should give 120.
  line["money"] = engine::PlayerPrefs::GetInt("Money", 0);
  const GameManager* game = world.gameManager;
  // The money's books: money = start_money + every income - everything spent.
  const GameManager::MoneyFlows flows = game != nullptr ? game->moneyFlows : GameManager::MoneyFlows{};
  line["start_money"] = flows.start;
  nlohmann::ordered_json income;
  income["pins"] = flows.pins;
  income["special"] = flows.special;
  income["cheat"] = flows.cheat;
  line["income"] = std::move(income);
  nlohmann::ordered_json spent;
  // Kinds on which nothing was spent are listed too, as 0. The loop index is both the enum value
  // and the array index, so the kinds must run from 0 without gaps.
  for (int kind = 0; kind < kPurchaseKindCount; ++kind)
    spent[PurchaseKindName(static_cast<PurchaseKind>(kind))] = flows.spent[static_cast<std::size_t>(kind)];
  line["spent"] = std::move(spent);
  line["current_map"] = game != nullptr ? game->currentMapId : 0;
  line["maps_unlocked"] = game != nullptr ? game->PlayerSaveData.numMapUnlock : 0;
  line["pin_contacts"] = game != nullptr ? game->pinContactCount : 0;
  nlohmann::ordered_json roads = nlohmann::ordered_json::array();
  // Roads are used without a null test, so world.roads must hold only built roads.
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
  nlohmann::ordered_json ads;
  ads["inter_shown"] = world.ads != nullptr ? world.ads->InterstitialsShown() : 0;
  ads["reward_shown"] = world.ads != nullptr ? world.ads->RewardedShown() : 0;
  line["ads"] = std::move(ads);
  line["events"] = world.analytics != nullptr ? world.analytics->EventCount() : 0;
  // Without `withHud` the key is absent; with it but no HUD in the world, the key is there and
  // null.
  if (withHud) line["hud"] = HudOf(world.hud);
  // dump() without an indent puts no line breaks between values and escapes those inside labels,
  // which keeps the report on one line. It throws on text that is not valid UTF-8.
  return line.dump();
}
