#pragma once
// What must hold at every moment of play, checked on every physics step (and, for what
// the widgets do, right after the widget pass of each frame) while a player plays:
//
// - balls: every ball object is in exactly one place (a road's list, its queue, a running
//   merge, the pool), and each road holds its start ball plus what was bought and given,
//   less two per merge;
// - money: it moves only by pin pay-outs, the special ball's pay-out (never more than
//   twice what was paid for it) and purchases, each charging the price on the label of
//   the button pressed;
// - nothing sticks: each offer is ready again within its run, cool-down and a second
//   after its ad closed; the time scale is the product of the speed-ups that run; the map
//   buttons show whenever no merge runs; the catalogue, while it shows, counts the balls
//   of each level on the road;
// - the view turns only while a finger that went down on the play area has moved;
// - a save made at any moment restores to the same roads and money (SaveSnapshot here,
//   VerifySnapshot once the scene is gone).
//
// A break is kept with the time of play it was seen at; the first one of each kind is
// kept, later ones are counted.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "game/GameSetup.h"
#include "game/SceneConfig.h"

namespace engine {
class Component;
class Storage;
}  // namespace engine

class BallControl;
class UIButtonOffer;

// The names the checks report their breaks under.
namespace play_check {
inline constexpr const char* kBallPlaces = "ball-places";
inline constexpr const char* kBallCount = "ball-count";
inline constexpr const char* kMoneySource = "money-source";
inline constexpr const char* kPriceCharged = "price-charged";
inline constexpr const char* kSpecialPayout = "special-payout";
inline constexpr const char* kOfferSticks = "offer-sticks";
inline constexpr const char* kTimeScale = "time-scale";
inline constexpr const char* kMapButtons = "map-buttons";
inline constexpr const char* kCatalogueCounts = "catalogue-counts";
inline constexpr const char* kViewTurn = "view-turn";
inline constexpr const char* kSaveRestore = "save-restore";
}  // namespace play_check

struct PlayBreak {
  std::string invariant;
  double seconds = 0.0;  // of play (real seconds since the scene started)
  std::string detail;
  std::int64_t count = 1;  // how many times it was seen
};

// What a save must bring back: each unlocked road's balls by level in order, its pins
// (distance along the road and side), loops and counters; the money; the settings.
struct RoadsDigest {
  struct Road {
    int map = 0;
    int loops = 0;
    int addBall = 0;
    int addPin = 0;
    int merges = 0;
    int ballLevel = 0;
    std::vector<int> balls;  // levels, in the save's order
    std::vector<std::pair<float, bool>> pins;  // distance, forward
    bool operator==(const Road&) const = default;
  };
  std::vector<Road> roads;
  int money = 0;
  int mapsUnlocked = 0;
  // The settings panel's sound switch and volume slider (the vibration switch is only
  // ever written to the player record, never read back).
  bool soundOn = false;
  float volume = 0.0f;
  bool operator==(const RoadsDigest&) const = default;
  // What differs from other, in words (the first difference of each road); empty when
  // they are equal.
  std::string Difference(const RoadsDigest& other) const;
  std::string ToJson() const;
  static std::optional<RoadsDigest> FromJson(const std::string& text);
};

// The digest of the game as it stands (the game must be built and started).
RoadsDigest DigestOf(const GameWorld& world);

class PlayChecker : public engine::SceneSystem {
 public:
  // Add it to the scene once the game is built (after input, widgets and physics), so its
  // frame slot follows the widget pass and its physics slot follows the collisions.
  PlayChecker(engine::Scene& scene, const GameWorld& world);

  void BeginFrame() override;
  void PhysicsStep() override;

  // The player lifts a finger on a widget this frame: label is the price it showed then
  // (empty for a widget without a price), offer the offer button it belongs to, if any.
  void NoteRelease(const engine::Component* widget, std::string label, const UIButtonOffer* offer);

  // Saves now, exactly as the game saves, and copies the save and preferences with the
  // digest they must restore to into folder (created). False, with a reason, when the
  // files could not be copied.
  bool SaveSnapshot(engine::Storage& storage, const std::filesystem::path& folder, std::string* error);

  void Report(const char* invariant, const std::string& detail);
  const std::map<std::string, PlayBreak>& Breaks() const { return breaks_; }
  std::int64_t Steps() const { return steps_; }

 private:
  struct Release {
    const engine::Component* widget = nullptr;
    std::string label;
    const UIButtonOffer* offer = nullptr;
  };
  struct Finger {
    int id = 0;
    bool onPlayArea = false;
    bool moved = false;
    float downX = 0.0f;
    float downY = 0.0f;
  };
  struct OfferWatch {
    bool running = false;
    double deadline = 0.0;  // real seconds; only while running
    std::string label;      // its label, and since when it reads so
    double labelSince = 0.0;
  };

  double Now() const;
  void CheckBalls();
  void CheckMoney();
  void CheckCharges();
  void CheckTimeScale();
  void CheckOffers();
  void CheckMapButtons();
  void CheckCatalogue();
  void TrackFingers();
  void CheckView();

  engine::Scene& scene_;
  GameWorld world_;
  std::map<std::string, PlayBreak> breaks_;
  std::int64_t steps_ = 0;
  bool started_ = false;

  // Money.
  std::int64_t money0_ = 0;
  std::int64_t charged_ = 0;  // at the last look
  std::int64_t chargeCount_ = 0;  // purchases at the last look
  std::vector<Release> releases_;
  std::int64_t specialCharge_ = -1;  // the last special run's price; -1 before any
  std::int64_t specialPaidAtCharge_ = 0;

  // Balls: road count offsets fixed at the first look (a save from an earlier run may
  // hold any history).
  std::vector<std::int64_t> ballOffsets_;

  // Offers.
  OfferWatch speed_;
  OfferWatch special_;
  double lastAdShown_ = -1e9;
  double extraBallOffSince_ = -1.0;
  double specialIdleStuckSince_ = -1.0;

  // Speed.
  float lastFollow_ = 1.0f;
  int scaleMismatches_ = 0;  // steps in a row
  const RoadManager* scaleRoad_ = nullptr;  // the current road at the last step

  // Map buttons: frames since a merge ran on the current road.
  int framesWithoutMerge_ = 0;
  int mapOfButtons_ = -1;

  // Catalogue: since when its counts disagree with the road.
  double catalogueOffSince_ = -1.0;

  // View.
  std::vector<Finger> fingers_;
  bool dragAllowed_ = false;  // a finger of the last frame went down on the play area and moved
  const void* viewRoad_ = nullptr;
  float viewAngle_ = 0.0f;
};

// Restores the snapshot into a fresh scene on a copy of its files and compares what it
// holds with the digest the snapshot was taken with. Needs no other scene alive on this
// thread (the game's controllers are one of a kind). Empty when they agree, else what
// differs.
std::string VerifySnapshot(const std::filesystem::path& folder, const SceneConfig& config);
