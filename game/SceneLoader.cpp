#include "game/SceneLoader.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>

#include "assets/DefaultScene.h"
#include "engine/store/DataDirectory.h"
#include "engine/store/JsonSerializer.h"
#include "game/BallLooks.h"

namespace {

bool Fail(std::string* error, std::string message) {
  if (error != nullptr) *error = std::move(message);
  return false;
}

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool AllFinite(const std::vector<glm::vec3>& points) {
  for (const glm::vec3& p : points)
    if (!Finite(p)) return false;
  return true;
}

bool ValidateMap(const MapConfig& map, std::size_t index, std::string* error) {
  const std::string where = "map " + std::to_string(index) + ": ";
  if (map.roadPoints.size() < 4) return Fail(error, where + "roadPoints needs at least 4 points");
  if (map.tubePoints.size() < 5) return Fail(error, where + "tubePoints needs at least 5 points");
  if (!map.tubeNormals.empty() && map.tubeNormals.size() != map.tubePoints.size())
    return Fail(error, where + "tubeNormals must be empty or one per tube point");
  if (map.queueMarkers.size() < 2) return Fail(error, where + "queueMarkers needs at least 2 markers");
  if (!AllFinite(map.roadPoints) || !AllFinite(map.tubePoints) || !AllFinite(map.tubeNormals) ||
      !AllFinite(map.routeToAdd) || !AllFinite(map.queueMarkers) || !Finite(map.queueProbe) ||
      !Finite(map.startTrigger) || !Finite(map.mergeViewPoint) || !Finite(map.camOffset) ||
      !Finite(map.camRotOffset))
    return Fail(error, where + "every position must be a finite number");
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
  if (model.MaxPinPerRoute < 1 || model.MaxBallPerRoute < 1)
    return Fail(error, where + "MaxPinPerRoute and MaxBallPerRoute must be at least 1");
  if (!(model.pinDistance > 0.0f) || !(model.pinStartDis >= 0.0f) || !std::isfinite(model.pinDistance) ||
      !std::isfinite(model.pinStartDis))
    return Fail(error, where + "pinDistance must be above 0 and pinStartDis at least 0");
  const float scalars[] = {map.rotateSpeed, map.camViewSize, map.DropSpeed, map.roadPointHeightDrop, map.tubeHeightDrop};
  for (float v : scalars)
    if (!std::isfinite(v)) return Fail(error, where + "every number must be finite");
  return true;
}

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
  const std::size_t slash = id.find('/');
  return slash != std::string_view::npos && AllDigits(id.substr(0, slash)) && AllDigits(id.substr(slash + 1));
}

bool ValidateAds(const AdsConfig& ads, std::string* error) {
  const std::pair<const char*, const std::string*> units[] = {
      {"interID", &ads.interID}, {"rewardID", &ads.rewardID}, {"bannerID", &ads.bannerID}};
  for (const auto& [name, id] : units) {
    if (!id->empty() && !IsAdUnitId(*id))
      return Fail(error, std::string("ads: ") + name + " must look like ca-app-pub-<digits>/<digits>: \"" + *id + "\"");
    if (id->empty() && !ads.isTestAD)
      return Fail(error, std::string("ads: ") + name + " is needed when isTestAD is false");
  }
  if (ads.ironSource) {
    if (ads.ironSourceAppKey.empty()) return Fail(error, "ads: ironSourceAppKey is needed when ironSource is true");
    for (const char c : ads.ironSourceAppKey)
      if (static_cast<unsigned char>(c) <= ' ') return Fail(error, "ads: ironSourceAppKey must have no spaces");
  }
  return true;
}

}  // namespace

bool ValidateScene(const SceneConfig& scene, std::string* error) {
  if (!engine::DataDirectory::IsPlainFileName(scene.saveName))
    return Fail(error, "saveName must be a plain file name (no path separator, no \"..\"): \"" + scene.saveName + "\"");
  if (scene.maps.empty()) return Fail(error, "the scene has no maps");
  if (scene.skyMapColors.size() != scene.maps.size()) return Fail(error, "skyMapColors needs one colour per map");
  if (!(scene.defaultSpeedGlobal > 0.0f) || !std::isfinite(scene.defaultSpeedGlobal))
    return Fail(error, "defaultSpeedGlobal must be above 0");
  if (!(scene.speedTap >= 1.0f) || !(scene.speedOffer >= 1.0f) || !std::isfinite(scene.speedTap) ||
      !std::isfinite(scene.speedOffer))
    return Fail(error, "speedTap and speedOffer must be at least 1");
  if (!(scene.ball.speed > 0.0f) || !std::isfinite(scene.ball.speed)) return Fail(error, "ball speed must be above 0");
  if (!(scene.camera.orthographicSize > 0.0f) || !Finite(scene.camera.position) || !Finite(scene.camera.eulerAngles))
    return Fail(error, "camera needs finite numbers and an orthographicSize above 0");
  for (std::size_t i = 0; i < scene.maps.size(); ++i)
    if (!ValidateMap(scene.maps[i], i, error)) return false;
  if (scene.ballLooks.size() != scene.maps.size() * kBallLevelCount)
    return Fail(error, "ballLooks needs eight looks per map");
  for (const BallLookConfig& look : scene.ballLooks)
    if (look.shape < 0 || look.shape >= kBallShapeCount) return Fail(error, "a ball look's shape must be 0 to 7");
  if (scene.specialBall.mapColors.size() != scene.maps.size())
    return Fail(error, "specialBall needs one colour per map");
  if (!(scene.specialBall.speed > 0.0f) || !std::isfinite(scene.specialBall.speed))
    return Fail(error, "specialBall speed must be above 0");
  if (scene.moneyLabelCount < 0 || scene.moneyLabelCount > 1000) return Fail(error, "moneyLabelCount must be 0 to 1000");
  if (!(scene.ball.radius > 0.0f && scene.ball.radius < 2.0f)) return Fail(error, "ball radius must be above 0 and below 2");
  const PinTemplateConfig& pin = scene.pin;
  if (!(pin.triggerRadius > 0.0f && pin.triggerRadius < 5.0f) || !(pin.triggerHeight > 0.0f && pin.triggerHeight < 20.0f) ||
      !std::isfinite(pin.sideOffset) || !std::isfinite(pin.labelHeight))
    return Fail(error, "pin needs a trigger radius and height above 0 and finite offsets");
  for (const SoundConfig& sound : scene.sounds)
    if (sound.wave < 0 || sound.wave > 4) return Fail(error, "sound \"" + sound.name + "\": wave must be 0 to 4");
  if (!ValidateAds(scene.ads, error)) return false;
  return true;
}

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

std::optional<SceneConfig> LoadDefaultScene(std::string* error) { return ParseScene(kDefaultSceneJson, error); }

std::optional<SceneConfig> LoadSceneFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Fail(error, "cannot open the file");
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    Fail(error, "cannot read the file");
    return std::nullopt;
  }
  return ParseScene(text.str(), error);
}
