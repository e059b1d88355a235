#pragma once
// The game's progression and ad events, reported to the analytics back-end as the
// "gameanalytics" service: one event "progression" or "ad" with the fields as its
// parameters. The service is set up only when the object carrying its settings
// (GAObject) is active; events are sent either way, as the game always has.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/platform/AnalyticsSink.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}  // namespace engine

enum class GAProgressionStatus : std::uint8_t { Undefined, Start, Complete, Fail };
enum class GAAdAction : std::uint8_t { Undefined, Clicked, Show, FailedShow, RewardReceived, Request, Loaded };
enum class GAAdType : std::uint8_t { Undefined, Video, RewardedVideo, Playable, Interstitial, OfferWall, Banner };
enum class GAAdError : std::uint8_t { Undefined, Unknown, Offline, NoFill, InternalError, InvalidRequest, UnableToPrecache };

std::string_view ToString(GAProgressionStatus status);
std::string_view ToString(GAAdAction action);
std::string_view ToString(GAAdType type);
std::string_view ToString(GAAdError error);

class GameAnalyticsEvents : public engine::Component {
 public:
  static GameAnalyticsEvents* Instance() { return instance; }

  // Wired by the scene set-up.
  engine::AnalyticsSink* sink = nullptr;
  engine::GameObject* GAObject = nullptr;

  GameAnalyticsEvents() { params_.reserve(8); }
  ~GameAnalyticsEvents() override;
  void Awake() override;

  // Whether the service was set up (GAObject active when this instance was created).
  bool IsInitialized() const { return initialized; }

  void GAProgressionEvent(std::string_view param1, GAProgressionStatus progressionStatus);
  void GAProgressionEvent(std::string_view param1);
  void GAProgressionEvent(std::string_view param1, int score);
  void GAProgressionEvent(std::string_view param1, std::string_view param2, int score);
  void GAProgressionEvent(std::string_view param1, std::string_view param2, std::string_view param3, int score);
  void GAAdsEvent(GAAdAction adAction, GAAdType adType, GAAdError adError);
  void GAAdsEvent(GAAdAction adAction, GAAdType adType);

 private:
  void Progression(GAProgressionStatus status, std::initializer_list<std::string_view> parts, const int* score);
  void Add(std::string_view name, std::string_view text);
  void Send(std::string_view name);

  static GameAnalyticsEvents* instance;
  bool initialized = false;
  // One list reused by every event: an ad's events during play build no list of their own.
  std::vector<engine::AnalyticsParam> params_;
};
