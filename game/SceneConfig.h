#pragma once
// Every tunable value of the game, as the scene file lists it. The defaults below
// only matter for members a scene file leaves out.
#include <string>
#include <tuple>
#include <vector>

#include <glm/vec3.hpp>

#include "core/GameEnums.h"
#include "core/RoadModel.h"
#include "engine/store/JsonField.h"
#include "road/BallTemplate.h"
#include "road/PinTemplate.h"

struct ColorConfig {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  static constexpr auto kJsonFields = std::tuple{
      engine::JsonField{"r", &ColorConfig::r},
      engine::JsonField{"g", &ColorConfig::g},
      engine::JsonField{"b", &ColorConfig::b},
      engine::JsonField{"a", &ColorConfig::a},
  };
};

struct CameraConfig {
  glm::vec3 position{0.0f, 6.0f, -16.0f};
  glm::vec3 eulerAngles{20.0f, 0.0f, 0.0f};
  float orthographicSize = 8.0f;

  static constexpr auto kJsonFields = std::tuple{
      engine::JsonField{"position", &CameraConfig::position},
      engine::JsonField{"eulerAngles", &CameraConfig::eulerAngles},
      engine::JsonField{"orthographicSize", &CameraConfig::orthographicSize},
  };
};

// One ball look: the shape of its mesh (see BallLooks), its colour and its trail colour.
struct BallLookConfig {
  int shape = 0;
  ColorConfig color;
  ColorConfig trail;

  static constexpr auto kJsonFields = std::tuple{
      engine::JsonField{"shape", &BallLookConfig::shape},
      engine::JsonField{"color", &BallLookConfig::color},
      engine::JsonField{"trail", &BallLookConfig::trail},
  };
};

// One synthesised sound effect; its name is the sound it serves.
struct SoundConfig {
  std::string name;
  int wave = 0;  // 0 sine, 1 square, 2 triangle, 3 saw, 4 noise
  float startHz = 440.0f;
  float endHz = 440.0f;
  float duration = 0.15f;
  float attack = 0.005f;
  float decay = 8.0f;
  float volume = 0.6f;
  float secondToneRatio = 0.0f;
  float secondToneDelay = 0.0f;

  static constexpr auto kJsonFields = std::tuple{
      engine::JsonField{"name", &SoundConfig::name},
      engine::JsonField{"wave", &SoundConfig::wave},
      engine::JsonField{"startHz", &SoundConfig::startHz},
      engine::JsonField{"endHz", &SoundConfig::endHz},
      engine::JsonField{"duration", &SoundConfig::duration},
      engine::JsonField{"attack", &SoundConfig::attack},
      engine::JsonField{"decay", &SoundConfig::decay},
      engine::JsonField{"volume", &SoundConfig::volume},
      engine::JsonField{"secondToneRatio", &SoundConfig::secondToneRatio},
      engine::JsonField{"secondToneDelay", &SoundConfig::secondToneDelay},
  };
};

struct SpecialBallConfig {
  float speed = 6.0f;
  float angle = 8.0f;
  float radius = 0.5f;
  std::vector<ColorConfig> mapColors;  // one material per map

  static constexpr auto kJsonFields = std::tuple{
      engine::JsonField{"speed", &SpecialBallConfig::speed},
      engine::JsonField{"angle", &SpecialBallConfig::angle},
      engine::JsonField{"radius", &SpecialBallConfig::radius},
      engine::JsonField{"mapColors", &SpecialBallConfig::mapColors},
  };
};

// One map's road: its limits, the shapes of its paths, its queue and its camera steps.
struct MapConfig {
  RoadModel roadModel;
  std::vector<glm::vec3> roadPoints;
  std::vector<glm::vec3> tubePoints;
  std::vector<glm::vec3> tubeNormals;     // one per tube point; empty means straight up
  std::vector<glm::vec3> routeToAdd;      // empty: taken from the road's own points at startId
  int startId = 1;
  std::vector<glm::vec3> queueMarkers;    // low marker, waiting marker, ..., top
  glm::vec3 queueProbe{0.0f};
  glm::vec3 startTrigger{0.0f};
  glm::vec3 mergeViewPoint{0.0f};
  float rotateSpeed = 8.0f;
  float camViewSize = 1.5f;
  glm::vec3 camOffset{0.0f};
  glm::vec3 camRotOffset{0.0f};
  float DropSpeed = 3.0f;
  float roadPointHeightDrop = 0.25f;
  float tubeHeightDrop = -3.0f;

  static constexpr auto kJsonFields = std::tuple{
      engine::JsonField{"roadModel", &MapConfig::roadModel},
      engine::JsonField{"roadPoints", &MapConfig::roadPoints},
      engine::JsonField{"tubePoints", &MapConfig::tubePoints},
      engine::JsonField{"tubeNormals", &MapConfig::tubeNormals},
      engine::JsonField{"routeToAdd", &MapConfig::routeToAdd},
      engine::JsonField{"startId", &MapConfig::startId},
      engine::JsonField{"queueMarkers", &MapConfig::queueMarkers},
      engine::JsonField{"queueProbe", &MapConfig::queueProbe},
      engine::JsonField{"startTrigger", &MapConfig::startTrigger},
      engine::JsonField{"mergeViewPoint", &MapConfig::mergeViewPoint},
      engine::JsonField{"rotateSpeed", &MapConfig::rotateSpeed},
      engine::JsonField{"camViewSize", &MapConfig::camViewSize},
      engine::JsonField{"camOffset", &MapConfig::camOffset},
      engine::JsonField{"camRotOffset", &MapConfig::camRotOffset},
      engine::JsonField{"DropSpeed", &MapConfig::DropSpeed},
      engine::JsonField{"roadPointHeightDrop", &MapConfig::roadPointHeightDrop},
      engine::JsonField{"tubeHeightDrop", &MapConfig::tubeHeightDrop},
  };
};

// The ad networks' settings. The public test units are in the code; the production unit
// ids and the second network's app key belong to the publisher's accounts, so they are
// scene data, never code. Production ids may stay empty while isTestAD is true.
struct AdsConfig {
  bool isTestAD = true;
  std::string interID;
  std::string rewardID;
  std::string bannerID;
  // Whether the scene holds the second ad network's manager, and its app key.
  bool ironSource = true;
  std::string ironSourceAppKey;

  static constexpr auto kJsonFields = std::tuple{
      engine::JsonField{"isTestAD", &AdsConfig::isTestAD},
      engine::JsonField{"interID", &AdsConfig::interID},
      engine::JsonField{"rewardID", &AdsConfig::rewardID},
      engine::JsonField{"bannerID", &AdsConfig::bannerID},
      engine::JsonField{"ironSource", &AdsConfig::ironSource},
      engine::JsonField{"ironSourceAppKey", &AdsConfig::ironSourceAppKey},
  };
};

struct SceneConfig {
  std::string saveName = "playerdata.json";
  float defaultSpeedGlobal = 4.0f;
  float speedTap = 3.0f;
  float speedOffer = 2.0f;
  bool debugAdsMode = false;
  // The offers' durations, in real seconds: how long the speed offer lasts, and how long
  // the special-ball offer cools down after its run.
  float OfferLastTimes = 30.0f;
  float OfferCoolDown = 60.0f;
  CameraConfig camera;
  BallTemplateConfig ball;
  PinTemplateConfig pin;
  int moneyLabelCount = 40;
  std::vector<BallLookConfig> ballLooks;  // eight per map, in level order
  std::vector<SoundConfig> sounds;
  SpecialBallConfig specialBall;
  std::vector<ColorConfig> skyMapColors;
  std::vector<MapConfig> maps;
  AdsConfig ads;

  static constexpr auto kJsonFields = std::tuple{
      engine::JsonField{"saveName", &SceneConfig::saveName},
      engine::JsonField{"defaultSpeedGlobal", &SceneConfig::defaultSpeedGlobal},
      engine::JsonField{"speedTap", &SceneConfig::speedTap},
      engine::JsonField{"speedOffer", &SceneConfig::speedOffer},
      engine::JsonField{"debugAdsMode", &SceneConfig::debugAdsMode},
      engine::JsonField{"OfferLastTimes", &SceneConfig::OfferLastTimes},
      engine::JsonField{"OfferCoolDown", &SceneConfig::OfferCoolDown},
      engine::JsonField{"camera", &SceneConfig::camera},
      engine::JsonField{"ball", &SceneConfig::ball},
      engine::JsonField{"pin", &SceneConfig::pin},
      engine::JsonField{"moneyLabelCount", &SceneConfig::moneyLabelCount},
      engine::JsonField{"ballLooks", &SceneConfig::ballLooks},
      engine::JsonField{"sounds", &SceneConfig::sounds},
      engine::JsonField{"specialBall", &SceneConfig::specialBall},
      engine::JsonField{"skyMapColors", &SceneConfig::skyMapColors},
      engine::JsonField{"maps", &SceneConfig::maps},
      engine::JsonField{"ads", &SceneConfig::ads},
  };
};
