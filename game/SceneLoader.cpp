/*
 * Turns scene data into a SceneConfig that has passed one shared set of checks. Built-in text and
 * file text both go through ParseScene, while baked bytes go through ReadBakedScene, and each path
 * ends in ValidateScene before a scene is handed out. ValidateScene checks the scene-wide values
 * itself and passes each map to ValidateMap and the ad settings to ValidateAds. The first fault
 * ends the run: its message goes to the caller's error string, and the loaders return an empty
 * optional, never a half-filled scene.
 */
#include "game/SceneLoader.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

#include "assets/DefaultScene.h"
#include "engine/store/BinaryRecord.h"
#include "engine/store/DataDirectory.h"
#include "engine/platform/LocalAnalyticsSink.h"
#include "engine/store/JsonSerializer.h"
#include "engine/store/PrefStore.h"
#include "engine/store/SafeFileReader.h"
#include "game/BallLooks.h"

namespace {

// Always returns false, so a check can report and refuse in one return statement. A null error
// pointer is allowed and simply drops the message. The loaders ignore the result because they
// return an empty optional instead.
bool Fail(std::string* error, std::string message) {
  if (error != nullptr) *error = std::move(message);
  return false;
}

// Every coordinate finite and no further out than any scene needs.
bool InSpace(glm::vec3 v) {
  // NaN makes every <= comparison false and infinity is above the limit, so both are refused
  // without a separate test. Turning this round into "> kLimit means bad" would let NaN through.
  constexpr float kLimit = kSceneLimits.maxCoordinate;
  return std::abs(v.x) <= kLimit && std::abs(v.y) <= kLimit && std::abs(v.z) <= kLimit;
}

// Finite and no larger than limit either way (false for NaN).
bool Within(float v, float limit) { return std::abs(v) <= limit; }

std::string Count(std::size_t n) { return std::to_string(n); }

// The limit itself is still allowed: with maxMaps at 8, eight maps pass and nine are refused.
bool TooMany(std::size_t size, std::size_t limit) { return size > limit; }

// An empty list passes, so the optional lists tubeNormals and routeToAdd need no special case in
// ValidateMap.
bool AllInSpace(const std::vector<glm::vec3>& points) {
  for (const glm::vec3& p : points)
    if (!InSpace(p)) return false;
  return true;
}

// Checks one map by itself and stops at its first fault. The index counts from 0 and serves only
// to start each message, such as "map 0: ".
bool ValidateMap(const MapConfig& map, std::size_t index, std::string* error) {
  const std::string where = "map " + std::to_string(index) + ": ";
  constexpr SceneLimits kLimits = kSceneLimits;
  if (map.roadPoints.size() < 4) return Fail(error, where + "roadPoints needs at least 4 points");
  if (map.tubePoints.size() < 5) return Fail(error, where + "tubePoints needs at least 5 points");
  // The counts are bounded before AllInSpace walks the points, so an oversized list is refused
  // without being scanned.
  if (TooMany(map.roadPoints.size(), kLimits.maxRoadPoints) || TooMany(map.routeToAdd.size(), kLimits.maxRoadPoints))
    return Fail(error, where + "roadPoints and routeToAdd may have at most " + Count(kLimits.maxRoadPoints) + " points");
  if (TooMany(map.tubePoints.size(), kLimits.maxTubePoints))
    return Fail(error, where + "tubePoints may have at most " + Count(kLimits.maxTubePoints) + " points");
  if (TooMany(map.queueMarkers.size(), kLimits.maxQueueMarkers))
    return Fail(error, where + "queueMarkers may have at most " + Count(kLimits.maxQueueMarkers) + " markers");
  if (!map.tubeNormals.empty() && map.tubeNormals.size() != map.tubePoints.size())
    return Fail(error, where + "tubeNormals must be empty or one per tube point");
  if (map.queueMarkers.size() < 2) return Fail(error, where + "queueMarkers needs at least 2 markers");
  if (!AllInSpace(map.roadPoints) || !AllInSpace(map.tubePoints) || !AllInSpace(map.tubeNormals) ||
      !AllInSpace(map.routeToAdd) || !AllInSpace(map.queueMarkers) || !InSpace(map.queueProbe) ||
      !InSpace(map.startTrigger) || !InSpace(map.mergeViewPoint) || !InSpace(map.camOffset) ||
      !InSpace(map.camRotOffset))
    return Fail(error, where + "every position must be a finite number of at most " +
                           std::to_string(static_cast<int>(kLimits.maxCoordinate)) + " either way");
  // With no routeToAdd, the loop is taken from the road's own points at startId, so a run as long
  // as roadPoints must fit. With 10 road points and 5 tube points, combined is 15: startId 6 gives
  // 6 + 10 - 1 = 15 and passes, while 7 gives 16 and is refused. The negative test must come
  // first, since casting a negative startId to size_t would make it huge. The subtraction cannot
  // wrap, because at least 4 road points were required above.
  if (map.routeToAdd.empty()) {
    const std::size_t combined = map.roadPoints.size() + map.tubePoints.size();
    if (map.startId < 0 || static_cast<std::size_t>(map.startId) + map.roadPoints.size() - 1 > combined)
      return Fail(error, where + "startId leaves no room for a loop of road points");
  } else if (map.routeToAdd.size() < 3) {
    return Fail(error, where + "routeToAdd needs at least 3 points");
  }
  // The route prices cover nine loops.
  const RoadModel& model = map.roadModel;
  if (model.MaxExpends < 0 || model.MaxExpends > 9) return Fail(error, where + "MaxExpends must be 0 to 9");
  if (model.MaxPinPerRoute < 1 || model.MaxBallPerRoute < 1 || model.MaxPinPerRoute > kLimits.maxPerRoute ||
      model.MaxBallPerRoute > kLimits.maxPerRoute)
    return Fail(error, where + "MaxPinPerRoute and MaxBallPerRoute must be 1 to " + Count(kLimits.maxPerRoute));
  // The comparisons are negated on purpose: NaN > 0 is false, so its negation refuses NaN, where a
  // plain "<= 0" test would accept it. Within then adds the upper bound, which also shuts out
  // infinity.
  if (!(model.pinDistance > 0.0f) || !(model.pinStartDis >= 0.0f) || !Within(model.pinDistance, kLimits.maxCoordinate) ||
      !Within(model.pinStartDis, kLimits.maxCoordinate))
    return Fail(error, where + "pinDistance must be above 0 and pinStartDis at least 0 (both finite)");
  // Pairing each value with its scene-file name lets one loop name the faulty member. Only the
  // size is limited, not the sign, since a drop may be negative, as the default tubeHeightDrop of
  // -3 is.
  const std::pair<const char*, float> scalars[] = {
      {"rotateSpeed", map.rotateSpeed}, {"camViewSize", map.camViewSize}, {"DropSpeed", map.DropSpeed},
      {"roadPointHeightDrop", map.roadPointHeightDrop}, {"tubeHeightDrop", map.tubeHeightDrop}};
  for (const auto& [name, v] : scalars)
    if (!Within(v, kLimits.maxStep))
      return Fail(error, where + name + " must be a finite number of at most " +
                             std::to_string(static_cast<int>(kLimits.maxStep)) + " either way");
  return true;
}

// Empty text counts as a failure, so an ad unit id with nothing before or after its slash is
// refused.
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// An ad unit id as the ad service gives them: ca-app-pub-<publisher>/<unit>.
bool IsAdUnitId(std::string_view id) {
  constexpr std::string_view kPrefix = "ca-app-pub-";
  if (!id.starts_with(kPrefix)) return false;
  id.remove_prefix(kPrefix.size());
  // Splits at the first slash only. "ca-app-pub-12/34" gives "12" and "34" and passes; in
  // "ca-app-pub-12/3/4" the second part is "3/4", which AllDigits refuses.
  const std::size_t slash = id.find('/');
  return slash != std::string_view::npos && AllDigits(id.substr(0, slash)) && AllDigits(id.substr(slash + 1));
}

bool ValidateAds(const AdsConfig& ads, std::string* error) {
  const std::pair<const char*, const std::string*> units[] = {
      {"interID", &ads.interID}, {"rewardID", &ads.rewardID}, {"bannerID", &ads.bannerID}};
  for (const auto& [name, id] : units) {
    // A filled-in id must have the right form even in test mode. An empty one is accepted only
    // while isTestAD is true.
    if (!id->empty() && !IsAdUnitId(*id))
      return Fail(error, std::string("ads: ") + name + " must look like ca-app-pub-<digits>/<digits>: \"" + *id + "\"");
    if (id->empty() && !ads.isTestAD)
      return Fail(error, std::string("ads: ") + name + " is needed when isTestAD is false");
  }
  // The key is looked at only when ironSource is on; otherwise it may be empty or hold anything.
  if (ads.ironSource) {
    if (ads.ironSourceAppKey.empty()) return Fail(error, "ads: ironSourceAppKey is needed when ironSource is true");
    // Refuses the space and every control character below it. The cast matters where char is
    // signed: bytes from 0x80 up would be negative there and wrongly count as below the space.
    for (const char c : ads.ironSourceAppKey)
      if (static_cast<unsigned char>(c) <= ' ') return Fail(error, "ads: ironSourceAppKey must have no spaces");
  }
  return true;
}

}  // namespace

bool IsGameOwnedFileName(std::string_view name) {
  // The files the game keeps beside the save, and the copies the safe writer and reader
  // make of them (NAME.tmp, NAME.bak, NAME.corrupt-...). Compared without case, as some
  // file systems do.
  const auto lower = [](std::string_view text) {
    // Only the letters A to Z are folded; all other bytes are compared as they are.
    std::string out(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  };
  const std::string wanted = lower(name);
  const std::string_view owned[] = {engine::PrefStore::kFileName, engine::LocalAnalyticsSink::kFileName};
  for (const std::string_view own : owned) {
    const std::string ownLower = lower(own);
    if (wanted == ownLower) return true;
    // A longer name matches only if a dot follows the owned name, so "Prefs.json.bak" is taken but
    // "prefs.jsonx" is free. The size test comes first and keeps the index inside wanted.
    if (wanted.size() > ownLower.size() && wanted.starts_with(ownLower) && wanted[ownLower.size()] == '.') return true;
  }
  return false;
}

// Runs the checks in order and returns at the first fault, so error receives at most one message;
// on success it is left untouched.
bool ValidateScene(const SceneConfig& scene, std::string* error) {
  constexpr SceneLimits kLimits = kSceneLimits;
  if (!engine::DataDirectory::IsPlainFileName(scene.saveName))
    return Fail(error, "saveName must be a plain file name (no path separator, no \"..\"): \"" + scene.saveName + "\"");
  if (IsGameOwnedFileName(scene.saveName))
    return Fail(error, "saveName \"" + scene.saveName +
                           "\" is one of the game's own files (prefs.json, analytics.jsonl and their copies); "
                           "the save needs a name of its own");
  if (scene.maps.empty()) return Fail(error, "the scene has no maps");
  if (TooMany(scene.maps.size(), kLimits.maxMaps)) return Fail(error, "the scene may have at most " + Count(kLimits.maxMaps) + " maps");
  // The per-map lists must match the number of maps exactly, so extra entries are refused as well
  // as missing ones. The same holds for ballLooks and specialBall.mapColors below.
  if (scene.skyMapColors.size() != scene.maps.size()) return Fail(error, "skyMapColors needs one colour per map");
  if (!(scene.defaultSpeedGlobal > 0.0f) || !Within(scene.defaultSpeedGlobal, kLimits.maxSpeed))
    return Fail(error, "defaultSpeedGlobal must be above 0 and at most " + std::to_string(static_cast<int>(kLimits.maxSpeed)));
  if (!(scene.speedTap >= 1.0f) || !(scene.speedOffer >= 1.0f) || !Within(scene.speedTap, kLimits.maxMultiplier) ||
      !Within(scene.speedOffer, kLimits.maxMultiplier))
    return Fail(error, "speedTap and speedOffer must be 1 to " + std::to_string(static_cast<int>(kLimits.maxMultiplier)));
  if (!Within(scene.OfferLastTimes, kLimits.maxSeconds) || !Within(scene.OfferCoolDown, kLimits.maxSeconds))
    return Fail(error, "OfferLastTimes and OfferCoolDown must be finite numbers of at most " +
                           std::to_string(static_cast<int>(kLimits.maxSeconds)) + " seconds");
  if (!(scene.ball.speed > 0.0f) || !Within(scene.ball.speed, kLimits.maxSpeed) || !Within(scene.ball.angle, kLimits.maxStep))
    return Fail(error, "ball speed must be above 0 and at most " + std::to_string(static_cast<int>(kLimits.maxSpeed)) +
                           ", and its angle finite");
  if (!(scene.camera.orthographicSize > 0.0f) || !Within(scene.camera.orthographicSize, kLimits.maxCoordinate) ||
      !InSpace(scene.camera.position) || !InSpace(scene.camera.eulerAngles))
    return Fail(error, "camera needs finite numbers and an orthographicSize above 0");
  for (std::size_t i = 0; i < scene.maps.size(); ++i)
    if (!ValidateMap(scene.maps[i], i, error)) return false;
  // The looks of all maps share one flat list, so two maps with eight levels each need exactly 16
  // entries.
  if (scene.ballLooks.size() != scene.maps.size() * kBallLevelCount)
    return Fail(error, "ballLooks needs eight looks per map");
  for (const BallLookConfig& look : scene.ballLooks)
    if (look.shape < 0 || look.shape >= kBallShapeCount) return Fail(error, "a ball look's shape must be 0 to 7");
  if (scene.specialBall.mapColors.size() != scene.maps.size())
    return Fail(error, "specialBall needs one colour per map");
  if (!(scene.specialBall.speed > 0.0f) || !Within(scene.specialBall.speed, kLimits.maxSpeed) ||
      !Within(scene.specialBall.angle, kLimits.maxStep) || !(scene.specialBall.radius > 0.0f && scene.specialBall.radius < 2.0f))
    return Fail(error, "specialBall speed must be above 0 and at most " + std::to_string(static_cast<int>(kLimits.maxSpeed)) +
                           ", its angle finite and its radius above 0 and below 2");
  if (scene.moneyLabelCount < 0 || scene.moneyLabelCount > 1000) return Fail(error, "moneyLabelCount must be 0 to 1000");
  if (!(scene.ball.radius > 0.0f && scene.ball.radius < 2.0f)) return Fail(error, "ball radius must be above 0 and below 2");
  const PinTemplateConfig& pin = scene.pin;
  // The trigger sizes exclude both ends of their ranges. The two offsets may have either sign and
  // have no set range, so they need the explicit isfinite test.
  if (!(pin.triggerRadius > 0.0f && pin.triggerRadius < 5.0f) || !(pin.triggerHeight > 0.0f && pin.triggerHeight < 20.0f) ||
      !std::isfinite(pin.sideOffset) || !std::isfinite(pin.labelHeight))
    return Fail(error, "pin needs a trigger radius and height above 0 and finite offsets");
  if (TooMany(scene.sounds.size(), kLimits.maxSounds)) return Fail(error, "the scene may have at most " + Count(kLimits.maxSounds) + " sounds");
  for (const SoundConfig& sound : scene.sounds)
    if (sound.wave < 0 || sound.wave > 4) return Fail(error, "sound \"" + sound.name + "\": wave must be 0 to 4");
  if (!ValidateAds(scene.ads, error)) return false;
  return true;
}

// Fills a local scene, so nothing reaches the caller until both parsing and validation succeed.
// The parser writes to a local reason, and Fail passes it on only if the caller asked for a
// message.
std::optional<SceneConfig> ParseScene(std::string_view text, std::string* error) {
  SceneConfig scene;
  std::string reason;
  if (!engine::FromJsonText(text, scene, &reason)) {
    Fail(error, reason);
    return std::nullopt;
  }
  if (!ValidateScene(scene, error)) return std::nullopt;
  return scene;
}

// The built-in text gets no exemption from the checks, so callers must handle an empty result here
// too.
std::optional<SceneConfig> LoadDefaultScene(std::string* error) { return ParseScene(kDefaultSceneJson, error); }

namespace {
// Marks the start of a baked scene. BakeScene writes it and ReadBakedScene compares it, so both
// must use this one array. Listing single characters leaves out a terminating zero, which makes
// sizeof exactly the 8 bytes written.
constexpr char kBakedSceneMagic[8] = {'P', 'S', 'S', 'C', 'E', 'N', 'E', '1'};
}  // namespace

// The output is the 8 marker bytes followed by the binary record. The scene is not validated here;
// that happens on reading.
std::vector<std::uint8_t> BakeScene(const SceneConfig& scene) {
  std::vector<std::uint8_t> out(std::begin(kBakedSceneMagic), std::end(kBakedSceneMagic));
  const std::vector<std::uint8_t> body = engine::ToBinary(scene);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::optional<SceneConfig> ReadBakedScene(std::span<const std::uint8_t> bytes, std::string* error) {
  // The length test must come first: it keeps memcmp from reading past a short or empty span, and
  // it makes the later subspan offset valid.
  if (bytes.size() < sizeof kBakedSceneMagic || std::memcmp(bytes.data(), kBakedSceneMagic, sizeof kBakedSceneMagic) != 0) {
    Fail(error, "the baked scene is not of this format");
    return std::nullopt;
  }
  SceneConfig scene;
  std::string reason;
  if (!engine::FromBinary(bytes.subspan(sizeof kBakedSceneMagic), scene, &reason)) {
    Fail(error, "the baked scene is broken: " + reason);
    return std::nullopt;
  }
  // A record can decode properly and still hold values out of range, so it must pass the same
  // checks as parsed text.
  if (!ValidateScene(scene, error)) return std::nullopt;
  return scene;
}

// A file that cannot be read, or is over the size limit, is reported with the reader's own reason,
// and parsing is never reached.
std::optional<SceneConfig> LoadSceneFile(const std::string& path, std::string* error) {
  std::string text;
  std::string reason;
  if (!engine::ReadWholeFile(path, text, &reason, kMaxSceneFileBytes)) {
    Fail(error, reason);
    return std::nullopt;
  }
  return ParseScene(text, error);
}
