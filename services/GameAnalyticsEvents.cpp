/*
 * Turns progression and ad calls into named events for the sink. Each of these calls clears the
 * shared parameter list, adds its fields in a fixed order and ends in Send, which logs the list
 * and empties it again. Because the list is a member, one event has to be finished before the next
 * is begun on the same object. Awake registers the first instance and sends "initialize" if
 * GAObject is active; the flag it sets does not hold back later events.
 */
#include "services/GameAnalyticsEvents.h"

#include <string>

#include "engine/scene/GameObject.h"

GameAnalyticsEvents* GameAnalyticsEvents::instance = nullptr;

namespace {

constexpr std::string_view kGameAnalyticsService = "gameanalytics";
constexpr std::string_view kAdNetwork = "admob";
constexpr const char* kPartNames[] = {"progression01", "progression02", "progression03"};

}  // namespace

std::string_view ToString(GAProgressionStatus status) {
  switch (status) {
    case GAProgressionStatus::Undefined: return "Undefined";
    case GAProgressionStatus::Start: return "Start";
    case GAProgressionStatus::Complete: return "Complete";
    case GAProgressionStatus::Fail: return "Fail";
  }
  // Reached only by a value outside the enum, since each named value returns above.
  return "Undefined";
}

std::string_view ToString(GAAdAction action) {
  switch (action) {
    case GAAdAction::Undefined: return "Undefined";
    case GAAdAction::Clicked: return "Clicked";
    case GAAdAction::Show: return "Show";
    case GAAdAction::FailedShow: return "FailedShow";
    case GAAdAction::RewardReceived: return "RewardReceived";
    case GAAdAction::Request: return "Request";
    case GAAdAction::Loaded: return "Loaded";
  }
  return "Undefined";
}

std::string_view ToString(GAAdType type) {
  switch (type) {
    case GAAdType::Undefined: return "Undefined";
    case GAAdType::Video: return "Video";
    case GAAdType::RewardedVideo: return "RewardedVideo";
    case GAAdType::Playable: return "Playable";
    case GAAdType::Interstitial: return "Interstitial";
    case GAAdType::OfferWall: return "OfferWall";
    case GAAdType::Banner: return "Banner";
  }
  return "Undefined";
}

std::string_view ToString(GAAdError error) {
  switch (error) {
    case GAAdError::Undefined: return "Undefined";
    case GAAdError::Unknown: return "Unknown";
    case GAAdError::Offline: return "Offline";
    case GAAdError::NoFill: return "NoFill";
    case GAAdError::InternalError: return "InternalError";
    case GAAdError::InvalidRequest: return "InvalidRequest";
    case GAAdError::UnableToPrecache: return "UnableToPrecache";
  }
  return "Undefined";
}

GameAnalyticsEvents::~GameAnalyticsEvents() {
  // A copy that never registered must leave the slot to the instance that holds it.
  if (instance == this) instance = nullptr;
}

void GameAnalyticsEvents::Awake() {
  if (instance != nullptr && instance != this) {
    gameObject().SetActive(false);
    // Leaving here keeps a later copy from sending a second "initialize".
    return;
  }
  instance = this;
  if (GAObject != nullptr && GAObject->activeInHierarchy()) {
    initialized = true;
    params_.clear();
    Send("initialize");
  }
}

void GameAnalyticsEvents::Add(std::string_view name, std::string_view text) {
  params_.push_back({std::string(name), std::string(text)});
}

void GameAnalyticsEvents::Send(std::string_view name) {
  if (sink != nullptr) sink->Log(kGameAnalyticsService, name, params_);
  // Emptied with or without a sink, so no field carries over into the next event; clear keeps the
  // capacity reserved in the constructor.
  params_.clear();
}

void GameAnalyticsEvents::Progression(GAProgressionStatus status, std::initializer_list<std::string_view> parts,
                                      const int* score) {
  params_.clear();
  Add("status", ToString(status));
  std::size_t index = 0;
  // Takes at most three parts, as each one uses up the next entry of kPartNames. For example,
  // {"a", "b"} gives progression01 = a and progression02 = b, and no progression03.
  for (std::string_view part : parts) Add(kPartNames[index++], part);
  // The pointer tells "no score" from a score of 0: null leaves the field out, while 0 is sent. It
  // bypasses Add, which stores text only, so that the score stays a number.
  if (score != nullptr) params_.push_back({"score", static_cast<std::int64_t>(*score)});
  Send("progression");
}

void GameAnalyticsEvents::GAProgressionEvent(std::string_view param1, GAProgressionStatus progressionStatus) {
  Progression(progressionStatus, {param1}, nullptr);
}

// Without a status argument the event counts as Complete; any other status needs the overload that
// takes one.
void GameAnalyticsEvents::GAProgressionEvent(std::string_view param1) {
  Progression(GAProgressionStatus::Complete, {param1}, nullptr);
}

void GameAnalyticsEvents::GAProgressionEvent(std::string_view param1, int score) {
  Progression(GAProgressionStatus::Complete, {param1}, &score);
}

void GameAnalyticsEvents::GAProgressionEvent(std::string_view param1, std::string_view param2, int score) {
  Progression(GAProgressionStatus::Complete, {param1, param2}, &score);
}

void GameAnalyticsEvents::GAProgressionEvent(std::string_view param1, std::string_view param2,
                                             std::string_view param3, int score) {
  Progression(GAProgressionStatus::Complete, {param1, param2, param3}, &score);
}

void GameAnalyticsEvents::GAAdsEvent(GAAdAction adAction, GAAdType adType, GAAdError adError) {
  params_.clear();
  Add("action", ToString(adAction));
  Add("type", ToString(adType));
  Add("network", kAdNetwork);
  Add("placement", "");
  Add("error", ToString(adError));
  Send("ad");
}

// Leaves the "error" field out altogether, whereas passing GAAdError::Undefined to the other
// overload sends it with the text "Undefined".
void GameAnalyticsEvents::GAAdsEvent(GAAdAction adAction, GAAdType adType) {
  params_.clear();
  Add("action", ToString(adAction));
  Add("type", ToString(adType));
  Add("network", kAdNetwork);
  Add("placement", "");
  Send("ad");
}
