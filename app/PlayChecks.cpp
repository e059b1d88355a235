/*
 * Watches a running game for broken rules and proves that a saved game comes back as it was.
 * PlayChecker takes its baselines on the first BeginFrame that finds the game started. After that,
 * BeginFrame judges purchases, buttons, counts and the view once a frame, while PhysicsStep judges
 * balls, money and the time scale once a step. NoteRelease feeds the lifted fingers that the next
 * BeginFrame pairs with purchases, and breaks gather in one record per rule. For saves,
 * SaveSnapshot stores the game's files beside a RoadsDigest, and VerifySnapshot starts a fresh
 * game from copies of them and compares its digest with the stored one.
 */
#include "app/PlayChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "engine/input/Input.h"
#include "engine/path/PathPositioner.h"
#include "engine/platform/LocalAdService.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/store/Storage.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/WidgetRaycast.h"
#include "road/BallControl.h"
#include "road/PinControl.h"
#include "road/PoolManager.h"
#include "road/RoadManager.h"
#include "road/RoadValidation.h"
#include "road/SpecialBallControl.h"
#include "ui/MoneyText.h"
#include "ui/UIBallLayout.h"
#include "ui/UIBallTypeOnMap.h"
#include "ui/UIButtonOffer.h"
#include "ui/UIManager.h"
#include "ui/UIModuleToggleSwitch.h"
#include "ui/UIPanelSetting.h"
#include "ui/UIUnlockButton.h"

namespace {

constexpr const char* kMoneyKey = "Money";
// SaveSnapshot writes this file beside the game's own, and VerifySnapshot reads it but keeps it
// out of the folder the restored game runs in.
constexpr const char* kDigestFile = "digest.json";
// An offer is given this long past its run, cool-down and ad before it counts as stuck;
// a flag the HUD refreshes every frame gets as long.
constexpr double kGraceSeconds = 1.0;
// Frames after a merge (or a map switch) before the map buttons must be back.
constexpr int kMapButtonFrames = 3;
// The end-of-road multiplier while a ball rides the tube.
constexpr float kTubeMultiplier = 1.5f;

// The format must take its arguments as doubles, so whole numbers are cast before they come here.
// Unused arguments are ignored, and text past 255 characters is cut off.
std::string Fmt(const char* format, double a, double b = 0.0, double c = 0.0) {
  char text[256];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// A missing text reads as an empty label, so callers can compare labels without a null check of
// their own.
std::string TextOf(const engine::Text* text) { return text != nullptr ? text->GetText() : std::string(); }

// The tolerance is 0.0001 up to a scale of 1 and grows with b above it: for b = 3 the two may
// differ by 0.0003. Products of float multipliers would fail an exact comparison.
bool SameScale(float a, float b) { return std::fabs(a - b) <= 1e-4f * std::max(1.0f, std::fabs(b)); }

// The shorter signed turn from a to b in degrees.
float Turn(float from, float to) {
  // fmod keeps the sign of the difference, so a negative result is first lifted into 0 to 360 and
  // the upper half is then folded down. From 350 to 10 gives -340, then 20; from 10 to 350 gives
  // 340, then -20. Exactly half a turn comes out as +180.
  float d = std::fmod(to - from, 360.0f);
  if (d < 0.0f) d += 360.0f;
  if (d > 180.0f) d -= 360.0f;
  return d;
}

// Whether a charge of amount is what a price label reads ("$1.20K", "$20").
bool LabelReads(const std::string& label, std::int64_t amount) {
  // Money takes an int, so an amount outside its range is refused here instead of being wrapped by
  // the cast below.
  if (amount < 0 || amount > 2147483647) return false;
  std::string text;
  // The label does not say how many decimals it was drawn with, so the amount is formatted with 0,
  // 1 and 2 and any exact text match counts. The comparison is of texts, so a shortened label can
  // match more than one amount.
  for (int decimals = 0; decimals <= 2; ++decimals)
    if (ui_text::Money(text, "$", static_cast<int>(amount), decimals) == label) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The digest of a save.

std::string RoadsDigest::Difference(const RoadsDigest& other) const {
  // Gathers one phrase for each general value that differs and at most one for each road, with
  // this digest as the "before" and the other as the "after".
  std::vector<std::string> found;
  auto onOff = [](bool on) { return on ? "on" : "off"; };
  if (money != other.money) found.push_back("money " + std::to_string(money) + " became " + std::to_string(other.money));
  if (mapsUnlocked != other.mapsUnlocked)
    found.push_back("maps unlocked " + std::to_string(mapsUnlocked) + " became " + std::to_string(other.mapsUnlocked));
  if (soundOn != other.soundOn)
    found.push_back(std::string("the sound switch was ") + onOff(soundOn) + " and came back " + onOff(other.soundOn));
  // Compared exactly: a float keeps its value through the digest's JSON, so storing the digest
  // adds no difference of its own.
  if (volume != other.volume) found.push_back(Fmt("the volume was %.3f and came back %.3f", volume, other.volume));
  if (roads.size() != other.roads.size())
    found.push_back(std::to_string(roads.size()) + " roads became " + std::to_string(other.roads.size()));
  // The first difference of each road.
  for (std::size_t i = 0; i < roads.size() && i < other.roads.size(); ++i) {
    // Roads are paired by their place in the list, and the map number only names the road in the
    // message. If the lists differ in length, the extra roads are covered by the count reported
    // above.
    const Road& a = roads[i];
    const Road& b = other.roads[i];
    const std::string road = "road " + std::to_string(a.map) + ": ";
    auto counter = [&](const char* name, int x, int y) {
      return road + name + " " + std::to_string(x) + " became " + std::to_string(y);
    };
    // The chain stops at the first difference, because one changed counter often brings others
    // with it. Its order also matters for the pins: their loop is reached only when both lists
    // have the same size, so indexing b.pins is in range.
    std::string words;
    if (a.loops != b.loops) {
      words = counter("loops", a.loops, b.loops);
    } else if (a.addBall != b.addBall) {
      words = counter("balls bought", a.addBall, b.addBall);
    } else if (a.addPin != b.addPin) {
      words = counter("pins bought", a.addPin, b.addPin);
    } else if (a.merges != b.merges) {
      words = counter("merges", a.merges, b.merges);
    } else if (a.ballLevel != b.ballLevel) {
      words = counter("ball level", a.ballLevel, b.ballLevel);
    } else if (a.balls != b.balls) {
      // The order of the balls counts too: levels 1 2 against 2 1 is a difference, and both lists
      // are printed whole.
      words = road + "balls by level";
      for (int level : a.balls) words += " " + std::to_string(level);
      words += " became";
      for (int level : b.balls) words += " " + std::to_string(level);
    } else if (a.pins.size() != b.pins.size()) {
      words = counter("pins", static_cast<int>(a.pins.size()), static_cast<int>(b.pins.size()));
    } else {
      // Ends at the first pin that differs. Direction is tested before distance, so a pin that
      // differs in both is reported as turned.
      for (std::size_t p = 0; p < a.pins.size() && words.empty(); ++p) {
        if (a.pins[p].second != b.pins[p].second)
          words = road + "pin " + std::to_string(p) + " stood " + (a.pins[p].second ? "forward" : "backward") +
                  " and came back " + (b.pins[p].second ? "forward" : "backward");
        else if (a.pins[p].first != b.pins[p].first)
          words = road + "pin " + std::to_string(p) + Fmt(" stood at %.3f and came back at %.3f", a.pins[p].first, b.pins[p].first);
      }
    }
    if (!words.empty()) found.push_back(std::move(words));
  }
  // Stays empty when nothing differs, which is how callers recognise equal digests.
  std::string all;
  for (const std::string& f : found) all += (all.empty() ? "" : "; ") + f;
  return all;
}

// The key names and the order within a pin's pair are a contract with FromJson, so a change here
// needs the same change there.
std::string RoadsDigest::ToJson() const {
  nlohmann::json j;
  j["money"] = money;
  j["maps_unlocked"] = mapsUnlocked;
  j["sound_on"] = soundOn;
  j["volume"] = volume;
  nlohmann::json list = nlohmann::json::array();
  for (const Road& r : roads) {
    nlohmann::json road;
    road["map"] = r.map;
    road["loops"] = r.loops;
    road["add_ball"] = r.addBall;
    road["add_pin"] = r.addPin;
    road["merges"] = r.merges;
    road["ball_level"] = r.ballLevel;
    road["balls"] = r.balls;
    nlohmann::json pins = nlohmann::json::array();
    // A two-element list whose first element is not a string becomes a JSON array, so each pin is
    // stored as [distance, forward], for example [12.5, true].
    for (const auto& [distance, forward] : r.pins) pins.push_back({distance, forward});
    road["pins"] = std::move(pins);
    list.push_back(std::move(road));
  }
  j["roads"] = std::move(list);
  return j.dump();
}

// Gives a complete digest or none. Parsing with exceptions off turns malformed or empty text into
// a discarded value, while a missing key or a wrong type in well-formed JSON throws and is caught
// below.
std::optional<RoadsDigest> RoadsDigest::FromJson(const std::string& text) {
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  try {
    RoadsDigest d;
    d.money = j.at("money").get<int>();
    d.mapsUnlocked = j.at("maps_unlocked").get<int>();
    d.soundOn = j.at("sound_on").get<bool>();
    d.volume = j.at("volume").get<float>();
    for (const nlohmann::json& road : j.at("roads")) {
      // Built aside and added only once its fields have been read. A throw halfway leaves through
      // the catch, so no half-filled road reaches the caller.
      Road r;
      r.map = road.at("map").get<int>();
      r.loops = road.at("loops").get<int>();
      r.addBall = road.at("add_ball").get<int>();
      r.addPin = road.at("add_pin").get<int>();
      r.merges = road.at("merges").get<int>();
      r.ballLevel = road.at("ball_level").get<int>();
      r.balls = road.at("balls").get<std::vector<int>>();
      for (const nlohmann::json& pin : road.at("pins")) r.pins.emplace_back(pin.at(0).get<float>(), pin.at(1).get<bool>());
      d.roads.push_back(std::move(r));
    }
    return d;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

// Reads the live game except for the money, which is taken from the preferences where the game
// keeps it. Both sides of a snapshot comparison come through here, so they are gathered by the
// same rules.
RoadsDigest DigestOf(const GameWorld& world) {
  RoadsDigest digest;
  digest.money = engine::PlayerPrefs::GetInt(kMoneyKey, 0);
  // Without a settings panel the digest keeps its default sound values; with a panel, a missing
  // switch counts as off and a missing slider as 0.
  if (const UIPanelSetting* settings = world.hud != nullptr ? world.hud->panelSetting : nullptr) {
    digest.soundOn = settings->soundSwitch != nullptr && settings->soundSwitch->IsOn();
    digest.volume = settings->soundVol != nullptr ? settings->soundVol->GetValue() : 0.0f;
  }
  const GameManager* game = world.gameManager;
  // Without a game manager the digest still carries money and sound, but no roads.
  if (game == nullptr) return digest;
  digest.mapsUnlocked = game->PlayerSaveData.numMapUnlock;
  // The saved number of unlocked maps is held between 0 and the number of maps that exist before
  // it bounds the loop: with 5 maps, -1 gives 0 and 7 gives 5. The digest itself keeps the number
  // as saved.
  const std::size_t unlocked =
      std::min(static_cast<std::size_t>(std::max(digest.mapsUnlocked, 0)), game->ListMap().size());
  for (std::size_t i = 0; i < unlocked; ++i) {
    const RoadManager& road = *game->ListMap()[i];
    // The counters and balls come from the record the road makes of itself, and the pins from the
    // road as it stands.
    const std::shared_ptr<RoadControlData> record = road.CaptureRoadData();
    RoadsDigest::Road r;
    r.map = road.roadModel.Map;
    r.loops = record->expendTimes;
    r.addBall = record->addBallTimes;
    r.addPin = record->addPinTimes;
    r.merges = record->mergeBallTimes;
    r.ballLevel = record->ballLevelUnlock;
    for (const auto& ball : record->balls)
      if (ball != nullptr) r.balls.push_back(static_cast<int>(ball->BType));
    // Pins without a positioner have no distance or direction and are left out, so a pin number in
    // a difference counts only the pins kept here.
    for (const PinControl* pin : road.PinsOnMap()) {
      if (pin == nullptr || pin->positioner == nullptr) continue;
      r.pins.emplace_back(pin->positioner->distance,
                          pin->positioner->direction == engine::PathPositioner::Direction::Forward);
    }
    digest.roads.push_back(std::move(r));
  }
  return digest;
}

// ---------------------------------------------------------------------------------------
// The checker.

PlayChecker::PlayChecker(engine::Scene& scene, const GameWorld& world) : scene_(scene), world_(world) {}

// Real time, not the game's scaled time, so a speed-up does not shorten the grace periods and
// deadlines measured with it.
double PlayChecker::Now() const { return engine::Time::RealtimeSinceStartup(); }

// Keeps the time and detail of the first break of an invariant; a later one only raises its count.
// A rule broken at every step therefore costs one record, and the detail shows where the trouble
// began.
void PlayChecker::Report(const char* invariant, const std::string& detail) {
  auto [it, fresh] = breaks_.try_emplace(invariant);
  if (!fresh) {
    ++it->second.count;
    return;
  }
  it->second.invariant = invariant;
  it->second.seconds = Now();
  it->second.detail = detail;
}

// The label is copied but the widget and offer are kept as pointers, so both must live until the
// next BeginFrame, which reads them and then empties the list.
void PlayChecker::NoteRelease(const engine::Component* widget, std::string label, const UIButtonOffer* offer) {
  releases_.push_back(Release{widget, std::move(label), offer});
}

void PlayChecker::BeginFrame() {
  // The game's start runs in the first frame; the checks begin once it has.
  if (world_.gameManager == nullptr || world_.hud == nullptr || world_.gameManager->RoadManager() == nullptr) return;
  // The first call after the start only records where things stand. Comparing begins with the next
  // call, because most checks look at what changed since the one before.
  if (!started_) {
    started_ = true;
    const GameManager::MoneyFlows& flows = world_.gameManager->moneyFlows;
    // Chosen so that money = money0_ + income - charged holds at this moment. With 500 in hand,
    // 120 earned and 70 charged so far it becomes 450; after 30 more income, CheckMoney expects
    // 450 + 150 - 70 = 530.
    money0_ = engine::PlayerPrefs::GetInt(kMoneyKey, 0) - (flows.Income() - flows.charged);
    charged_ = flows.charged;
    chargeCount_ = flows.chargeCount;
    for (const RoadManager* road : world_.gameManager->ListMap()) {
      // A ball waiting in the queue or taking part in a merge still belongs to the road, so the
      // three lists are added up.
      const std::int64_t held = static_cast<std::int64_t>(road->BallsOnMap().size() + road->QueueBalls.size() +
                                                          road->MergingBalls().size());
      // A road starts with one ball, gains the bought and granted ones and loses two with each
      // merge. With 5 bought, none granted and 1 merge it owes 1 + 5 - 2 = 4.
      const std::int64_t owed = 1 + std::int64_t{road->addBallCount} + road->grantedBallCount - 2 * std::int64_t{road->mergeBallCount};
      // A loaded save may not fit the formula, so its surplus or shortfall is remembered: 6 held
      // against 4 owed gives 2. Offsets are stored in the order of ListMap, and CheckBalls finds
      // them by the same index.
      ballOffsets_.push_back(held - owed);
    }
    if (const RoadManager* road = world_.gameManager->RoadManager(); road->transfViewPoint != nullptr) {
      viewRoad_ = road->transfViewPoint;
      viewAngle_ = road->transfViewPoint->GetEulerAngles().y;
    }
    lastFollow_ = world_.gameManager->followSpeedMultil;
    releases_.clear();
    return;
  }
  // Purchases are checked first, while the releases noted since the last call are still in the
  // list; the check empties it for the coming frame.
  CheckCharges();
  CheckOffers();
  CheckMapButtons();
  CheckCatalogue();
  // Must run before TrackFingers, because dragAllowed_ still describes the fingers of the frame in
  // which the view turned. The other way round, a drag that has just ended would no longer excuse
  // its last turn.
  CheckView();
  TrackFingers();
}

// Does nothing until BeginFrame has taken the baselines, as the money and ball sums mean nothing
// without them. The steps below also rely on the game manager and HUD that BeginFrame found.
void PlayChecker::PhysicsStep() {
  if (!started_) return;
  ++steps_;
  CheckBalls();
  CheckMoney();
  CheckTimeScale();
}

void PlayChecker::CheckBalls() {
  const GameManager* game = world_.gameManager;
  const PoolManager* pool = world_.pool;
  if (game == nullptr || pool == nullptr) return;
  // n is the number of places that hold the ball. A ball should be in one, so 0 means it was lost
  // and 2 or more that it is shared.
  ForEachMisplacedBall(game->ListMap(), pool, [this](const BallControl& ball, int n, bool) {
    Report(play_check::kBallPlaces, "ball object \"" + ball.gameObject().name + "\" is in " + std::to_string(n) +
                                        " places (road lists, queues, merges, pool)" +
                                        (n == 0 ? ", lost while active" : ""));
  });

  // Bounded by the offsets as well as the maps, so a road without a baseline is not judged.
  for (std::size_t i = 0; i < game->ListMap().size() && i < ballOffsets_.size(); ++i) {
    const RoadManager* road = game->ListMap()[i];
    const std::int64_t held = static_cast<std::int64_t>(road->BallsOnMap().size() + road->QueueBalls.size() +
                                                        road->MergingBalls().size());
    const std::int64_t owed = 1 + std::int64_t{road->addBallCount} + road->grantedBallCount -
                              2 * std::int64_t{road->mergeBallCount} + ballOffsets_[i];
    if (held == owed) continue;
    Report(play_check::kBallCount,
           "road " + std::to_string(road->roadModel.Map) + " holds " + std::to_string(road->BallsOnMap().size()) +
               " on the road + " + std::to_string(road->QueueBalls.size()) + " queued + " +
               std::to_string(road->MergingBalls().size()) + " merging, but 1 + " +
               std::to_string(road->addBallCount) + " bought + " + std::to_string(road->grantedBallCount) +
               " given - 2 x " + std::to_string(road->mergeBallCount) + " merges is " + std::to_string(owed) +
               (ballOffsets_[i] != 0 ? " (with the save's own " + std::to_string(ballOffsets_[i]) + ")" : ""));
  }
}

void PlayChecker::CheckMoney() {
  const GameManager::MoneyFlows& flows = world_.gameManager->moneyFlows;
  const std::int64_t money = engine::PlayerPrefs::GetInt(kMoneyKey, 0);
  // Rebuilt from the running totals at each step, so a change to the stored money that went
  // through none of the flows shows up at the next step.
  const std::int64_t expected = money0_ + flows.Income() - flows.charged;
  if (money != expected) {
    Report(play_check::kMoneySource, "money is " + std::to_string(money) + " but pins, the special ball, the cheat and purchases make " +
                                         std::to_string(expected));
    money0_ += money - expected;  // one report per move, not one per step from now on
  }
  // A negative specialCharge_ means no purchase is being watched. For a price of 200 a payout of
  // 400 passes and 401 is reported, after which watching stops until the next purchase of the
  // special ball.
  if (specialCharge_ >= 0 && flows.special - specialPaidAtCharge_ > 2 * specialCharge_) {
    Report(play_check::kSpecialPayout, "the special ball paid " + std::to_string(flows.special - specialPaidAtCharge_) +
                                           " for a price of " + std::to_string(specialCharge_) + ", more than twice it");
    specialCharge_ = -1;
  }
}

// Explains each purchase since the last call by a labelled button that a finger was lifted from. A
// purchase with no such button left counts as money moved without a source, and one whose labels
// all read otherwise as a wrong price.
void PlayChecker::CheckCharges() {
  const GameManager::MoneyFlows& flows = world_.gameManager->moneyFlows;
  const std::int64_t charge = flows.charged - charged_;
  charged_ = flows.charged;
  // Each purchase of the frame is matched to a label of its own among the fingers lifted.
  const std::int64_t ring = static_cast<std::int64_t>(flows.recentCharges.size());
  // recentCharges holds only the latest amounts, so the growth of the running count tells how many
  // of its entries are new.
  const std::int64_t purchases = flows.chargeCount - chargeCount_;
  chargeCount_ = flows.chargeCount;
  if (charge != 0 || purchases != 0) {
    std::string lifted;
    for (const Release& r : releases_)
      lifted += std::string(lifted.empty() ? "" : ", ") + "\"" +
                (r.widget != nullptr ? r.widget->gameObject().name : std::string("?")) + "\"" +
                (r.label.empty() ? std::string() : " labelled \"" + r.label + "\"");
    lifted = " (fingers lifted this frame on: " + (lifted.empty() ? std::string("nothing") : lifted) + ")";
    // With more purchases than the ring has room for, the oldest amounts are already overwritten.
    // The number itself is reported, and the loop below starts at the first amount still held.
    if (purchases > ring) {
      Report(play_check::kPriceCharged, std::to_string(purchases) + " purchases in one frame" + lifted);
    }
    // Marks the releases already paired, so one press cannot account for two purchases of the same
    // price.
    std::vector<bool> used(releases_.size(), false);
    for (std::int64_t k = std::max<std::int64_t>(0, purchases - ring); k < purchases; ++k) {
      // Purchase number n, counted from 0, lies in slot n % ring. With 10 purchases in total, 2 of
      // them new and a ring of 8, k = 0 reads slot 0 and k = 1 reads slot 1.
      const std::int64_t one = flows.recentCharges[static_cast<std::size_t>((flows.chargeCount - purchases + k) % ring)];
      // priced is the first unpaired release with a label and serves only to name a button in the
      // report; match is the one whose label agrees with the amount.
      const Release* priced = nullptr;
      const Release* match = nullptr;
      for (std::size_t i = 0; i < releases_.size(); ++i) {
        const Release& r = releases_[i];
        if (r.label.empty() || used[i]) continue;
        if (priced == nullptr) priced = &r;
        if (LabelReads(r.label, one)) {
          match = &r;
          used[i] = true;
          break;
        }
      }
      if (priced == nullptr) {
        Report(play_check::kMoneySource, "a purchase charged " + std::to_string(one) + " with no priced button pressed" + lifted);
      } else if (match == nullptr) {
        const std::string name = priced->widget != nullptr ? priced->widget->gameObject().name : std::string("?");
        Report(play_check::kPriceCharged, "pressing \"" + name + "\" labelled \"" + priced->label + "\" charged " +
                                              std::to_string(one) + lifted);
      } else if (match->offer != nullptr && world_.hud != nullptr && match->offer == world_.hud->_btnRwSpecialBall) {
        // Starts the payout watch of CheckMoney: the price paid, and the special ball's total so
        // far, so that only what it pays from now on counts against this purchase.
        specialCharge_ = one;
        specialPaidAtCharge_ = flows.special;
      }
    }
  }
  // Emptied even when nothing was bought, so a finger lifted in an earlier frame cannot explain a
  // later charge.
  releases_.clear();
}

// First tests each multiplier against the switch that governs it, then the time scale against
// their product. With an offer of 2, a tap of 1.5 and a follow of 1.5, the scale has to be 4.5.
void PlayChecker::CheckTimeScale() {
  const GameManager& game = *world_.gameManager;
  const RoadManager* road = game.RoadManager();
  const UIManager* hud = world_.hud;
  const bool offerOn = hud->_btnRwSpeed != nullptr && hud->_btnRwSpeed->onSpeedOffer;
  const bool tapOn = road != nullptr && road->speedOn;
  const float follow = game.followSpeedMultil;
  const float scale = engine::Time::GetTimeScale();
  if (!offerOn && game.speedOfferMultil != 1.0f)
    Report(play_check::kTimeScale, Fmt("the speed offer's multiplier is %.3f while the offer does not run", game.speedOfferMultil));
  if (offerOn && game.speedOfferMultil != game.speedOffer)
    Report(play_check::kTimeScale, Fmt("the speed offer runs with a multiplier of %.3f, not %.3f", game.speedOfferMultil, game.speedOffer));
  if (!tapOn && game.speedTapMultil != 1.0f)
    Report(play_check::kTimeScale, Fmt("the tap multiplier is %.3f while no tap speed-up runs on map %.0f", game.speedTapMultil,
                                       static_cast<double>(game.currentMapId)));
  // The scale follows the multipliers at each step while a speed-up runs; the end-of-road
  // multiplier may have changed in this step's collisions, after the scale was set.
  const float active = game.speedOfferMultil * game.speedTapMultil;
  // With neither running the scale keeps the product of the last speed-up's end, which
  // may hold the end-of-road 1.5 (or 1 after a map switch), until the next one.
  const bool matches = SameScale(scale, active * follow) || SameScale(scale, active * lastFollow_) ||
                       (!offerOn && !tapOn && (SameScale(scale, active) || SameScale(scale, active * kTubeMultiplier)));
  // A speed-up that starts within a step sets the scale at the next one. A map switch
  // since the last step sets the scale afresh (the road left took its speed-up with it),
  // so the new road's own start gets its step too.
  if (road != scaleRoad_) scaleMismatches_ = 0;
  scaleRoad_ = road;
  // Counts mismatches in a row, so a single step that is off is let pass and any matching step
  // starts the count again.
  scaleMismatches_ = matches ? 0 : scaleMismatches_ + 1;
  if (scaleMismatches_ >= 2)
    Report(play_check::kTimeScale, Fmt("the time scale is %.3f but the multipliers that run make %.3f", scale, active * follow));
  // Stored after the comparison, so the next step can accept both the new follow multiplier and
  // the one the scale may have been set with.
  lastFollow_ = follow;
}

void PlayChecker::CheckOffers() {
  const double now = Now();
  if (world_.ads != nullptr && world_.ads->Showing()) lastAdShown_ = now;
  const UIManager& hud = *world_.hud;

  if (const UIButtonOffer* speed = hud._btnRwSpeed; speed != nullptr) {
    if (TextOf(speed->txtBtn) != speed_.label) {
      speed_.label = TextOf(speed->txtBtn);
      speed_.labelSince = now;
    }
    if (speed->onSpeedOffer && !speed_.running) {
      speed_.running = true;
      speed_.deadline = 0.0;
    }
    if (speed_.running) {
      speed_.deadline = std::max(speed_.deadline, std::max(now, lastAdShown_) + speed->OfferLastTimes + kGraceSeconds);
      const bool idle = !speed->onSpeedOffer && TextOf(speed->txtBtn) == "SPEED" && speed->_btn != nullptr &&
                        speed->_btn->interactable;
      if (idle) {
        speed_.running = false;
      } else if (now > speed_.deadline) {
        const bool pressable = speed->_btn != nullptr && speed->_btn->interactable;
        Report(play_check::kOfferSticks,
               "the speed offer has not come back (label \"" + TextOf(speed->txtBtn) + "\"" +
                   (speed->onSpeedOffer ? ", still running" : "") + (pressable ? "" : ", not pressable") + ") " +
                   Fmt("%.1f s after its ad closed, past its %.0f s run", now - lastAdShown_, speed->OfferLastTimes) +
                   (now - speed_.labelSince > kGraceSeconds ? Fmt("; its label has not changed for %.0f s", now - speed_.labelSince)
                                                            : std::string()));
        speed_.running = false;
      }
    }
  }

  if (const UIButtonOffer* special = hud._btnRwSpecialBall; special != nullptr) {
    if (special->onSpecialBall && !special_.running) {
      // The deadline is fixed once, when the run is first seen. With a lap of 12 s and a cool-down
      // of 30 s it lies 24 + 30 + 1 = 55 s ahead.
      special_.running = true;
      const float lap = world_.specialBall != nullptr ? world_.specialBall->CalculateTimeToFinishRoute() : 0.0f;
      // Two laps of scaled time take no longer in real time: the game never runs slower.
      special_.deadline = now + 2.0 * lap + special->OfferCoolDown + kGraceSeconds;
    }
    // The run being over is not enough: the label must read OFFER again, which makes the cool-down
    // part of the time watched.
    const bool idle = !special->onSpecialBall && TextOf(special->txtBtn) == "OFFER";
    if (TextOf(special->txtBtn) != special_.label) {
      special_.label = TextOf(special->txtBtn);
      special_.labelSince = now;
    }
    if (special_.running) {
      if (idle) {
        special_.running = false;
      } else if (now > special_.deadline) {
        Report(play_check::kOfferSticks,
               "the special ball offer has not come back (label \"" + TextOf(special->txtBtn) + "\"" +
                   (special->onSpecialBall ? ", still running" : "") + ") by the end of its two laps and cool-down" +
                   (now - special_.labelSince > kGraceSeconds ? Fmt("; its label has not changed for %.0f s", now - special_.labelSince)
                                                              : std::string()));
        // Ends this watch so that one overrun is one report. If the offer is still running, the
        // next frame starts a new watch with a fresh deadline.
        special_.running = false;
      }
    }
    // Ready and affordable, it must be pressable within a frame's refresh.
    const bool affordable = engine::PlayerPrefs::GetInt(kMoneyKey, 0) >= special->specialBallprice;
    // A negative start time means the button is not stuck at present. The clock starts at the
    // first bad frame, any good frame clears it, and a report restarts it, so a lasting fault is
    // counted about once a second.
    if (!special->onSpecialBall && affordable && special->_btn != nullptr && !special->_btn->interactable) {
      if (specialIdleStuckSince_ < 0.0) specialIdleStuckSince_ = now;
      if (now - specialIdleStuckSince_ > kGraceSeconds) {
        Report(play_check::kOfferSticks, "the special ball offer is ready and affordable but cannot be pressed");
        specialIdleStuckSince_ = now;
      }
    } else {
      specialIdleStuckSince_ = -1.0;
    }
  }

  if (const UIButtonOffer* extra = hud._btnRwExtraBall; extra != nullptr && extra->_btn != nullptr) {
    // Neither money nor a running offer excuses this button: being unpressable for more than the
    // grace period is enough for a report.
    if (!extra->_btn->interactable) {
      if (extraBallOffSince_ < 0.0) extraBallOffSince_ = now;
      if (now - extraBallOffSince_ > kGraceSeconds) {
        Report(play_check::kOfferSticks, "the extra-ball offer cannot be pressed");
        extraBallOffSince_ = now;
      }
    } else {
      extraBallOffSince_ = -1.0;
    }
  }
}

void PlayChecker::CheckMapButtons() {
  const GameManager& game = *world_.gameManager;
  const RoadManager* road = game.RoadManager();
  const UIManager& hud = *world_.hud;
  // A merge or a change of map starts the count again, so the buttons are judged only after the
  // same map has been quiet for a few frames.
  if (road == nullptr || road->onMerge || game.currentMapId != mapOfButtons_) {
    framesWithoutMerge_ = 0;
    mapOfButtons_ = game.currentMapId;
    return;
  }
  // Raised before the comparison: after a reset to 0 the first two quiet frames return here and
  // the third is checked.
  if (++framesWithoutMerge_ < kMapButtonFrames) return;
  // Map ids are compared as indices from 0. With 5 maps, map 0 should show only the next button,
  // map 4 only the previous one and those between both; whether the next map is unlocked plays no
  // part.
  const int last = static_cast<int>(game.ListMap().size()) - 1;
  auto shown = [](const UIUnlockButton* button) { return button != nullptr && button->gameObject().activeSelf(); };
  const bool previous = shown(hud._btnPrevMap);
  const bool next = shown(hud._btnNextmap);
  if (previous != (game.currentMapId > 0) || next != (game.currentMapId < last)) {
    Report(play_check::kMapButtons, std::string("on map ") + std::to_string(game.currentMapId) + " with no merge running the " +
                                        (previous != (game.currentMapId > 0) ? "previous" : "next") + "-map button is " +
                                        ((previous != (game.currentMapId > 0) ? previous : next) ? "shown" : "hidden"));
    // From -300 it takes 303 quiet frames to reach the check again, about five seconds at 60
    // frames a second. A merge or map switch resets the count to 0 and shortens the wait.
    framesWithoutMerge_ = -60 * 5;  // look again in a few seconds
  }
}

void PlayChecker::CheckCatalogue() {
  const UIBallLayout* layout = world_.hud->ballLayout;
  if (layout == nullptr) return;
  // The cells' ball lists follow the road every frame; a shown count must say the same
  // within a second.
  std::string wrong;
  // Only a cell whose number the player can see is compared; inactive and locked cells and hidden
  // counts are passed over.
  for (const UIBallTypeOnMap* cell : layout->ListBallType()) {
    if (cell == nullptr || !cell->IsActive() || !cell->_isUnlock || cell->_numOfBallType == nullptr ||
        !cell->_numOfBallType->gameObject().activeInHierarchy())
      continue;
    const std::string count = std::to_string(cell->balls.size());
    if (cell->_numOfBallType->GetText() != count && wrong.empty())
      wrong = "a catalogue cell shows " + cell->_numOfBallType->GetText() + " balls where the road has " + count;
  }
  // One clock serves the whole catalogue. It is cleared only when no visible cell is wrong, so an
  // error that moves from cell to cell still runs past the grace period.
  if (wrong.empty()) {
    catalogueOffSince_ = -1.0;
    return;
  }
  const double now = Now();
  if (catalogueOffSince_ < 0.0) catalogueOffSince_ = now;
  if (now - catalogueOffSince_ > kGraceSeconds) {
    Report(play_check::kCatalogueCounts, wrong + Fmt(" (for %.1f s)", now - catalogueOffSince_));
    catalogueOffSince_ = now;
  }
}

void PlayChecker::CheckView() {
  const RoadManager* road = world_.gameManager->RoadManager();
  if (road == nullptr || road->transfViewPoint == nullptr) return;
  // Compared with the last frame's angle by the shorter way round, so 359.9 to 0.1 counts as 0.2
  // degrees. Turns up to 0.001 degrees pass as rounding, and an angle of exactly 0 is taken as the
  // view having been squared.
  const float angle = road->transfViewPoint->GetEulerAngles().y;
  const void* pivot = road->transfViewPoint;
  // A new map, or the view squared again (a map switch, a new loop): a fresh start.
  if (pivot == viewRoad_ && !dragAllowed_ && std::fabs(Turn(viewAngle_, angle)) > 1e-3f && angle != 0.0f) {
    std::string fingers;
    for (const Finger& f : fingers_)
      fingers += std::string(fingers.empty() ? "" : ", ") + "finger " + std::to_string(f.id) +
                 (f.onPlayArea ? " down on the play area" : " down on the UI or an ad") + (f.moved ? ", moved" : "");
    Report(play_check::kViewTurn, Fmt("the view turned from %.2f to %.2f degrees with no finger dragging on the play area",
                                      viewAngle_, angle) +
                                      " (" + (fingers.empty() ? std::string("no finger down") : fingers) + ")");
  }
  // Moved on after a report too, so each frame's turn is judged by itself and one jump is not
  // reported again.
  viewRoad_ = pivot;
  viewAngle_ = angle;
}

// Works out whether the coming frame may turn the view: some finger must have gone down on the
// play area, have moved since and still be down.
void PlayChecker::TrackFingers() {
  const engine::Input* input = world_.input;
  if (input == nullptr) return;
  const bool adOnScreen = world_.ads != nullptr && world_.ads->Showing().has_value();
  // Forgets fingers that are no longer among the touches, so an id used again later does not
  // inherit where the earlier finger went down.
  std::erase_if(fingers_, [input](const Finger& f) {
    return std::none_of(input->Touches().begin(), input->Touches().end(),
                        [&](const engine::Touch& t) { return t.fingerId == f.id; });
  });
  dragAllowed_ = false;
  for (const engine::Touch& touch : input->Touches()) {
    auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == touch.fingerId; });
    // A known id in the Began phase is a new press that reuses the id, so its record is replaced
    // instead of continued.
    if (it == fingers_.end() || touch.phase == engine::TouchPhase::Began) {
      Finger f;
      f.id = touch.fingerId;
      // A finger already down when the checks began is not known to be on the play area.
      f.onPlayArea = touch.phase == engine::TouchPhase::Began && !adOnScreen &&
                     engine::RaycastWidgets(scene_, touch.position) == nullptr;
      // Where the press began is kept for its whole life, as is onPlayArea: a finger that starts
      // on a button and slides off it still does not count as dragging the view.
      f.downX = touch.position.x;
      f.downY = touch.position.y;
      if (it == fingers_.end()) {
        fingers_.push_back(f);
        // push_back may move the vector's storage, so the iterator is taken again from the new end
        // before it is used below.
        it = fingers_.end() - 1;
      } else {
        *it = f;
      }
    }
    // Once set it stays set for the press, so a finger that returns to its starting point is still
    // dragging.
    if (touch.position.x != it->downX || touch.position.y != it->downY) it->moved = true;
    const bool down = touch.phase != engine::TouchPhase::Ended && touch.phase != engine::TouchPhase::Canceled;
    if (down && it->onPlayArea && it->moved) dragAllowed_ = true;
  }
}

// On failure it returns false with the reason in *error, which must not be null. The folder is
// made if needed, and files of the same names in it are replaced.
bool PlayChecker::SaveSnapshot(engine::Storage& storage, const std::filesystem::path& folder, std::string* error) {
  GameManager* game = world_.gameManager;
  if (game == nullptr || game->RoadManager() == nullptr) {
    *error = "the game has not started";
    return false;
  }
  // Taken just before the save with no frame played in between, so the digest and the copied files
  // describe the same moment.
  const RoadsDigest digest = DigestOf(world_);
  // The game's own save: the current road's record, then every unlocked road's.
  game->RoadManager()->SaveRoadData();
  // The copies below read the files on disk, so both flushes have to come before them.
  storage.Prefs().Flush();
  storage.Writer().Flush();
  std::error_code ec;
  // The error_code form reports failure instead of throwing, and a folder that already exists is
  // not an error.
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    *error = "cannot make " + folder.string() + ": " + ec.message();
    return false;
  }
  const std::filesystem::path source = storage.Directory().PathOf("");
  for (const char* name : {"prefs.json"}) {
    std::filesystem::copy_file(source / name, folder / name, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
      *error = std::string("cannot copy ") + name + ": " + ec.message();
      return false;
    }
  }
  std::filesystem::copy_file(storage.Directory().PathOf(game->saveName), folder / game->saveName,
                             std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    *error = "cannot copy the save " + game->saveName + ": " + ec.message();
    return false;
  }
  std::ofstream out(folder / kDigestFile, std::ios::binary | std::ios::trunc);
  out << digest.ToJson();
  if (!out) {
    *error = "cannot write the digest";
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Restoring a snapshot.

std::string VerifySnapshot(const std::filesystem::path& folder, const SceneConfig& config) {
  // A missing digest file leaves the text empty, which FromJson refuses, so missing and damaged
  // digests end in the same message. In the end an empty result means that the save came back
  // unchanged.
  std::ifstream in(folder / kDigestFile, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::optional<RoadsDigest> expected = RoadsDigest::FromJson(text.str());
  if (!expected) return "the snapshot in " + folder.string() + " has no readable digest";

  // The restored game runs in a folder of its own with a random name, so it writes nothing into
  // the snapshot and two checks at once do not share files.
  std::random_device seed;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pinspiral-restore-" + std::to_string(std::mt19937_64(seed())()));
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().filename() != kDigestFile) std::filesystem::copy_file(entry.path(), dir / entry.path().filename(), ec);
  std::string difference;
  {
    // This inner block ends the scene and its storage before the folder is removed. They are
    // destroyed in reverse order, so the storage outlives the scene that points to it.
    engine::Storage storage(dir.string());
    engine::Scene scene(&storage);
    const engine::Scene::Bind bound(scene);
    const GameWorld world = BuildGame(scene, config);
    // One frame: the game's start loads the save; at 60 frames a second no physics step
    // runs yet, so nothing has moved or paid.
    scene.Tick(1.0 / 60.0);
    // Read before Quit, while the restored world is still as its first frame left it.
    difference = expected->Difference(DigestOf(world));
    scene.Quit();
  }
  std::filesystem::remove_all(dir, ec);
  return difference;
}
