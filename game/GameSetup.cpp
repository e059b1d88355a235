#include "game/GameSetup.h"

#include <cmath>
#include <iterator>
#include <string>

#include "core/GameManager.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/CalendarDate.h"
#include "engine/platform/LocalAdService.h"
#include "engine/platform/LocalAnalyticsSink.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/path/Path.h"
#include "engine/path/PathFollower.h"
#include "engine/path/PathMesh.h"
#include "engine/path/PathPositioner.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/AssetStore.h"
#include "engine/scene/Camera.h"
#include "engine/scene/MeshShapes.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Skybox.h"
#include "engine/scene/Trail.h"
#include "engine/store/Storage.h"
#include "engine/tween/TweenSystem.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/WidgetEvents.h"
#include "game/AdOverlaySetup.h"
#include "game/BallLooks.h"
#include "game/DeferredStart.h"
#include "game/HudSetup.h"
#include "game/SlimeWobble.h"
#include "road/BallCollCheck.h"
#include "road/BallControl.h"
#include "road/BallStartPathCheck.h"
#include "road/BallVisualModel.h"
#include "road/PinControl.h"
#include "road/PoolManager.h"
#include "road/RoadManager.h"
#include "road/SpecialBallControl.h"
#include "services/AudioManager.h"
#include "services/FacbookSDKManager.h"
#include "services/FireBaseAnalyticsManager.h"
#include "services/GameAnalyticsEvents.h"
#include "services/GoogleAdmobManager.h"
#include "services/IronSourceManager.h"

namespace {

// World position of the axis the roads wind around; the view pivot stands on it.
constexpr glm::vec3 kViewPivot{0.0f, 0.0f, 3.5f};
constexpr float kTriggerRadius = 0.5f;

glm::vec4 Colour(const ColorConfig& c) { return {c.r, c.g, c.b, c.a}; }

template <class T>
T& Service(engine::Scene& scene) {
  if (T* existing = scene.GetService<T>()) return *existing;
  return scene.AddService<T>();
}

engine::GameObject& CreateAt(engine::Scene& scene, std::string name, engine::Transform& parent, glm::vec3 world,
                             std::string tag = "Untagged") {
  engine::GameObject& object = scene.CreateObject(std::move(name), &parent);
  object.transform().SetPosition(world);
  object.tag = std::move(tag);
  return object;
}

engine::Path& CreatePath(engine::Scene& scene, std::string name, engine::Transform& parent,
                         const std::vector<glm::vec3>& points, const std::vector<glm::vec3>* normals = nullptr) {
  engine::GameObject& object = scene.CreateObject(std::move(name), &parent);
  engine::Path& path = object.AddComponent<engine::Path>();
  for (std::size_t i = 0; i < points.size(); ++i) {
    engine::ControlPoint point = engine::ControlPoint::FromPosition(points[i]);
    if (normals != nullptr && i < normals->size()) point.normal = (*normals)[i];
    path.SetPoint(i, point);
  }
  path.Rebuild();
  return path;
}

// A look: a mesh and one material on an object of its own.
BallVisualModel& AddVisual(engine::GameObject& object) {
  BallVisualModel& visual = object.AddComponent<BallVisualModel>();
  visual._mesh = &object.AddComponent<engine::MeshFilter>();
  visual._renderer = &object.AddComponent<engine::MeshRenderer>();
  return visual;
}

// Every ball copied from the template: follower, body, collider, three skins and a trail.
BallControl& BuildBall(engine::Scene& scene, const BallTemplateConfig& config, engine::Transform* parent) {
  engine::GameObject& object = scene.CreateObject("Ball", parent);
  object.tag = "Ball";
  object.layer = kBallLayer;
  BallControl& ball = object.AddComponent<BallControl>();
  ball.speed = config.speed;
  ball.angle = config.angle;
  ball.isForceRotate = config.isForceRotate;
  ball._follower = &object.AddComponent<engine::PathFollower>();
  ball._follower->loop = true;
  ball._follower->followSpeed = config.speed;
  // Every wrap of the follower is the end of a lap.
  ball._follower->onEndReached.Add(&ball, [&ball] { ball.OnEndRouteReach(); });
  ball._rigidbody = &object.AddComponent<engine::Rigidbody>();
  auto& collider = object.AddComponent<engine::SphereCollider>();
  collider.SetRadius(config.radius);
  ball._ballColl = &collider;

  const char* skinNames[] = {"Plain", "Slime", "Fruit"};
  engine::GameObject* skins[3] = {};
  for (int i = 0; i < 3; ++i) {
    engine::GameObject& skin = scene.CreateObject(skinNames[i], &object.transform());
    ball.ballVisuals.push_back(&AddVisual(skin));
    skin.SetActive(i == 0);
    skins[i] = &skin;
  }
  ball.ModelObj = skins[0];
  ball.SkinSlime = skins[1];
  ball.SkinFruit = skins[2];
  // The ball's place among its parent's children sets its wobble's phase: the same on
  // every run, and a golden-angle step apart from the ball made before it.
  SlimeWobble& wobble = skins[1]->AddComponent<SlimeWobble>();
  const std::size_t made = parent != nullptr ? parent->GetChildren().size() : 0;
  wobble.phase = std::fmod(static_cast<float>(made) * 2.3999632f, 6.2831853f);

  engine::GameObject& trailObject = scene.CreateObject("Trail", &object.transform());
  ball._vfxTrail = &trailObject.AddComponent<engine::Trail>();
  ball._vfxTrail->width = config.radius * 1.4f;
  trailObject.SetActive(false);
  return ball;
}

struct SharedLooks {
  const engine::Mesh* pinMesh = nullptr;
  engine::Material* pinMaterial = nullptr;
};

PinControl& BuildPin(engine::Scene& scene, const PinTemplateConfig& config, engine::Transform* parent,
                     engine::Path* roadPath, const SharedLooks& looks) {
  engine::GameObject& object = scene.CreateObject("Pin", parent);
  object.tag = "Pin";
  PinControl& pin = object.AddComponent<PinControl>();
  pin.pinColl = &object.transform();
  pin.positioner = &object.AddComponent<engine::PathPositioner>();
  // A positioner facing backward turns its pin round, so the same sideways offset puts
  // it on the other side of the road: pins that alternate direction alternate sides.
  pin.positioner->offset = glm::vec2(config.sideOffset, 0.0f);
  pin.positioner->direction =
      config.startsBackward ? engine::PathPositioner::Direction::Backward : engine::PathPositioner::Direction::Forward;
  auto& trigger = object.AddComponent<engine::CapsuleCollider>();
  trigger.SetTrigger(true);
  trigger.SetRadius(config.triggerRadius);
  trigger.SetHeight(config.triggerHeight);
  trigger.SetDirection(1);
  trigger.SetCenter(glm::vec3(0.0f, config.triggerHeight * 0.25f, 0.0f));

  engine::GameObject& model = scene.CreateObject("PinModel", &object.transform());
  model.transform().SetLocalPosition(glm::vec3(0.0f, config.triggerHeight * 0.25f, 0.0f));
  model.AddComponent<engine::MeshFilter>().sharedMesh = looks.pinMesh;
  model.AddComponent<engine::MeshRenderer>().SetMaterial(looks.pinMaterial);

  engine::GameObject& canvasObject = scene.CreateObject("PinCanvas", &object.transform());
  canvasObject.transform().SetLocalPosition(glm::vec3(0.0f, config.labelHeight, 0.0f));
  pin.canvas = &canvasObject.AddComponent<engine::Canvas>();
  pin.canvas->renderMode = engine::Canvas::RenderMode::WorldSpace;
  pin.lookTransf = &canvasObject.transform();
  pin.positioner->SetPath(roadPath);
  return pin;
}

engine::Text& BuildMoneyLabel(engine::Scene& scene, const MoneyLabelConfig& config, engine::Transform* parent) {
  engine::GameObject& object = scene.CreateObject("MoneyLabel", parent);
  auto& rect = object.AddComponent<engine::RectTransform>();
  rect.sizeDelta = glm::vec2(2.4f, 0.7f);
  engine::Text& text = object.AddComponent<engine::Text>();
  text.fontSize = config.fontSize;
  text.color = config.color;
  text.bold = true;
  return text;
}

// Each map's road in its own colour, under a glass tube.
struct MapLook {
  glm::vec4 road;
  glm::vec4 tube;
};
constexpr MapLook kMapLooks[] = {
    {{1.0f, 0.56f, 0.26f, 1.0f}, {0.85f, 0.95f, 1.0f, 0.35f}},
    {{0.62f, 0.4f, 0.9f, 1.0f}, {0.9f, 1.0f, 0.85f, 0.35f}},
    {{0.18f, 0.68f, 0.72f, 1.0f}, {1.0f, 0.95f, 0.88f, 0.35f}},
};

// Gives a path a visible shape swept along it. The channel's floor runs just under the
// balls' centre line, a ball's radius down, and its walls rise past their middle.
void AddPathLook(engine::Scene& scene, engine::Path& path, engine::PathMesh::Profile profile, glm::vec4 colour,
                 float ballRadius) {
  engine::GameObject& object = path.gameObject();
  auto& sweep = object.AddComponent<engine::PathMesh>();
  sweep.profile = profile;
  sweep.path = &path;
  sweep.filter = &object.AddComponent<engine::MeshFilter>();
  constexpr float kClearance = 0.09f;
  sweep.radius = ballRadius + kClearance;
  sweep.lift = profile == engine::PathMesh::Profile::Trough ? kClearance : 0.0f;
  sweep.thickness = 0.1f;
  // Coarse enough to stay cheap on a phone with the road at its longest, fine enough that
  // the loops look round: the road has a ring every 12 degrees of turn (on a loop about
  // 0.85 units apart, within a pixel of the true curve at the usual zoom). The tube keeps
  // even rings: in its bends, tighter than its bore, more rings would only sharpen the
  // fold on the inner side into a visible spike.
  sweep.sides = 10;
  const bool road = profile == engine::PathMesh::Profile::Trough;
  sweep.spacing = road ? 2.0f : 0.7f;
  sweep.turnDegrees = road ? 12.0f : 0.0f;
  engine::AssetStore& assets = Service<engine::AssetStore>(scene);
  engine::Material& material = assets.AddMaterial(engine::Material(object.name));
  material.SetColor("_Color", colour);
  object.AddComponent<engine::MeshRenderer>().SetMaterial(&material);
}

BallCollCheck& AddMarker(engine::Scene& scene, std::string name, engine::Transform& parent, glm::vec3 world) {
  return CreateAt(scene, std::move(name), parent, world).AddComponent<BallCollCheck>();
}

RoadManager& BuildRoad(engine::Scene& scene, const SceneConfig& config, int mapIndex, engine::Transform& pivot,
                       const SharedLooks& looks) {
  const MapConfig& map = config.maps[static_cast<std::size_t>(mapIndex)];
  engine::GameObject& object = scene.CreateObject("Road" + std::to_string(mapIndex));
  RoadManager& road = object.AddComponent<RoadManager>();
  engine::Transform& root = object.transform();

  road.roadModel = map.roadModel;
  road.roadModel.Map = mapIndex;
  road.themeSkin = map.roadModel.themeSkin;
  road.startId = map.startId;
  road.rotateSpeed = map.rotateSpeed;
  road.camViewSize = map.camViewSize;
  road.camOffset = map.camOffset;
  road.camRotOffset = map.camRotOffset;
  road.DropSpeed = map.DropSpeed;
  road.roadPointHeightDrop = map.roadPointHeightDrop;
  road.tubeHeightDrop = map.tubeHeightDrop;
  road.transfViewPoint = &pivot;
  road._ballsPrefab.emplace_back(BallTemplate{config.ball, BuildBall});

  road._refSpline[0] = &CreatePath(scene, "RoadPath", root, map.roadPoints);
  road._refSpline[1] = &CreatePath(scene, "TubePath", root, map.tubePoints, &map.tubeNormals);
  const MapLook& look = kMapLooks[static_cast<std::size_t>(mapIndex) % std::size(kMapLooks)];
  AddPathLook(scene, *road._refSpline[0], engine::PathMesh::Profile::Trough, look.road, config.ball.radius);
  AddPathLook(scene, *road._refSpline[1], engine::PathMesh::Profile::Tube, look.tube, config.ball.radius);
  road._movePath = &CreatePath(scene, "MovePath", root, {});
  road._routeToAdd = &CreatePath(scene, "RouteToAdd", root, map.routeToAdd);
  road.GetAllPoints();
  if (map.routeToAdd.empty()) road.GetRoutePoints();
  // What a saved record may hold is measured on the set-up shape, before anything grows.
  (void)road.SavedPathLimits();

  // The end of the road is where the tube begins.
  engine::GameObject& endTrigger = CreateAt(scene, "EndTrigger", root, map.tubePoints.front(), "EndRoute");
  auto& endCollider = endTrigger.AddComponent<engine::SphereCollider>();
  endCollider.SetTrigger(true);
  endCollider.SetRadius(kTriggerRadius);
  road.endTrigger = &endTrigger;

  engine::GameObject& startTrigger = CreateAt(scene, "StartTrigger", root, map.startTrigger, "StartRoute");
  auto& startCollider = startTrigger.AddComponent<engine::SphereCollider>();
  startCollider.SetTrigger(true);
  startCollider.SetRadius(kTriggerRadius);
  startTrigger.AddComponent<BallStartPathCheck>();
  road.startTrigger = &startTrigger.AddComponent<BallCollCheck>();

  // The entrance probe asks the physics for balls; its own collider takes no part in
  // contacts, so it stays switched off.
  BallCollCheck& probe = AddMarker(scene, "QueueProbe", root, map.queueProbe);
  auto& probeCollider = probe.gameObject().AddComponent<engine::SphereCollider>();
  probeCollider.SetEnabled(false);
  probe.collider = &probeCollider;
  probe.rigidbody = &probe.gameObject().AddComponent<engine::Rigidbody>();
  probe.rigidbody->isKinematic = true;
  probe.balllayer = engine::LayerBit(kBallLayer);
  road._ballQueueCheck = &probe;
  for (std::size_t k = 0; k < map.queueMarkers.size(); ++k)
    road._ballCollChecks.push_back(&AddMarker(scene, "QueueMarker" + std::to_string(k), root, map.queueMarkers[k]));

  road.tranfMergeView = &CreateAt(scene, "MergeView", root, map.mergeViewPoint).transform();
  engine::GameObject& vfx = CreateAt(scene, "MergeEffect", root, map.mergeViewPoint);
  vfx.SetActive(false);
  road._vfxMerge = &vfx;
  engine::GameObject& show = CreateAt(scene, "MergeShow", root, map.mergeViewPoint);
  road.mergeBallModelShow = &AddVisual(show);
  show.SetActive(false);

  engine::Path* roadPath = road._refSpline[0];
  road.pinObj = RoadManager::PinTemplate{
      config.pin, [roadPath, looks](engine::Scene& s, const PinTemplateConfig& c, engine::Transform* parent) -> PinControl& {
        return BuildPin(s, c, parent, roadPath, looks);
      }};
  PinControl& firstPin = road.pinObj.Instantiate(scene, &root);
  firstPin.positioner->distance = map.roadModel.pinStartDis;
  firstPin.positioner->ApplyPose();
  road._pinsOnMap.push_back(&firstPin);

  BallControl& startBall = road._ballsPrefab[0].Instantiate(scene, &root);
  startBall.gameObject().SetActive(false);
  road.startBall = &startBall;

  // A road that never saved is written with this record: the road as configured.
  road.RoadData = road.CaptureRoadData();
  // Only map 0 is shown at start; the others wait, hidden, with all their state.
  object.SetActive(mapIndex == 0);
  return road;
}

// One set of ball meshes, made by make(0 .. count - 1). With later, the set is made in
// later frames instead: its meshes stand empty (drawn as nothing) until their turn and
// are then filled in place, so everything that points at them shows them.
std::vector<const engine::Mesh*> AddMeshSet(engine::AssetStore& assets, int count,
                                            engine::Mesh (*make)(int, float), float radius, DeferredStart* later) {
  std::vector<const engine::Mesh*> set;
  for (int i = 0; i < count; ++i) {
    if (later == nullptr) {
      set.push_back(&assets.AddMesh(make(i, radius)));
      continue;
    }
    engine::Mesh& mesh = assets.AddMesh(engine::Mesh{});
    later->AddMesh(mesh, [&mesh, make, i, radius] {
      const std::uint64_t version = mesh.version;
      mesh = make(i, radius);
      mesh.version = version + 1;
    });
    set.push_back(&mesh);
  }
  return set;
}

void BuildLooks(engine::Scene& scene, const SceneConfig& config, PoolManager& pool, engine::AssetStore& assets,
                DeferredStart* later) {
  engine::GameObject& library = scene.CreateObject("BallLooks");
  // Slime maps show their shapes slumped into goo and fruit maps a fruit per level, each
  // set made once for all maps of its skin. Left for later, a mesh is made before the
  // first frame that shows it (DeferredStart): at start, only those of the balls on map 0.
  const auto skinOf = [&config](std::size_t map) {
    return map < config.maps.size() ? config.maps[map].roadModel.themeSkin : ThemeSkin::DEFAULT;
  };
  const float radius = config.ball.radius;
  std::vector<const engine::Mesh*> meshes = AddMeshSet(assets, kBallShapeCount, MakeBallMesh, radius, later);
  std::vector<const engine::Mesh*> slimes;
  std::vector<const engine::Mesh*> fruits;
  for (const MapConfig& map : config.maps) {
    if (map.roadModel.themeSkin == ThemeSkin::SLIME && slimes.empty())
      slimes = AddMeshSet(assets, kBallShapeCount, MakeSlimeMesh, radius, later);
    if (map.roadModel.themeSkin == ThemeSkin::FRUIT && fruits.empty())
      fruits = AddMeshSet(assets, kFruitCount, MakeFruitMesh, radius, later);
  }
  for (std::size_t i = 0; i < config.ballLooks.size(); ++i) {
    const BallLookConfig& look = config.ballLooks[i];
    const std::size_t map = i / kBallLevelCount;
    const std::size_t level = i % kBallLevelCount;
    const std::string name = "Look" + std::to_string(map) + "-" + std::to_string(level);
    engine::GameObject& object = scene.CreateObject(name, &library.transform());
    BallVisualModel& visual = AddVisual(object);
    const ThemeSkin skin = skinOf(map);
    const auto shape = static_cast<std::size_t>(look.shape);
    visual._mesh->sharedMesh = skin == ThemeSkin::FRUIT   ? fruits[level % fruits.size()]
                               : skin == ThemeSkin::SLIME ? slimes[shape]
                                                          : meshes[shape];
    engine::Material& material = assets.AddMaterial(engine::Material(name));
    material.SetColor("_Color", Colour(look.color));
    visual._renderer->SetMaterial(&material);
    pool.ballsModelPrefab.push_back(&visual);
    pool.trailColors.push_back(Colour(look.trail));
  }
  // The looks are templates only; nothing shows them.
  library.SetActive(false);
}

// With later, each clip's samples are made in a frame of their own after the first.
void BuildSound(engine::Scene& scene, const SceneConfig& config, engine::AudioSystem& sound, GameWorld& world,
                engine::GameObject& cameraObject, DeferredStart* later) {
  for (const SoundConfig& s : config.sounds) {
    engine::ClipRecipe recipe;
    recipe.wave = static_cast<engine::ClipRecipe::Wave>(s.wave);
    recipe.startHz = s.startHz;
    recipe.endHz = s.endHz;
    recipe.duration = s.duration;
    recipe.attack = s.attack;
    recipe.decay = s.decay;
    recipe.volume = s.volume;
    recipe.secondToneRatio = s.secondToneRatio;
    recipe.secondToneDelay = s.secondToneDelay;
    if (later == nullptr) {
      sound.AddClip(engine::SynthesizeClip(s.name, recipe));
      continue;
    }
    sound.AddClipLater(s.name, recipe);
    later->Add([&sound] { sound.MakeWaitingClips(1); });
  }
  engine::GameObject& object = scene.CreateObject("AudioManager");
  AudioManager& audio = object.AddComponent<AudioManager>();
  audio.listener = &cameraObject.AddComponent<engine::AudioListener>();
  audio.oneShotSource = &object.AddComponent<engine::AudioSource>();
  audio.musicSource = &object.AddComponent<engine::AudioSource>();
  for (const auto& clip : sound.Clips()) audio.clips.push_back(clip.get());
  world.audio = &audio;
}

SpecialBallControl& BuildSpecialBall(engine::Scene& scene, const SceneConfig& config, engine::AssetStore& assets) {
  engine::GameObject& object = scene.CreateObject("SpecialBall");
  SpecialBallControl& special = object.AddComponent<SpecialBallControl>();
  special.angle = config.specialBall.angle;
  special._follower = &object.AddComponent<engine::PathFollower>();
  special._follower->loop = true;
  special._follower->follow = false;
  special._follower->followSpeed = config.specialBall.speed;
  special._follower->onEndReached.Add(&special, [&special] { special.OnEndRouteReach(); });
  engine::GameObject& model = scene.CreateObject("Model", &object.transform());
  model.AddComponent<engine::MeshFilter>().sharedMesh =
      &assets.AddMesh(engine::MakeIcosphere(config.specialBall.radius, 2, true));
  special.renderer = &model.AddComponent<engine::MeshRenderer>();
  special.ModelObj = &model;
  for (std::size_t m = 0; m < config.specialBall.mapColors.size() && m < special.materials.size(); ++m) {
    engine::Material& material = assets.AddMaterial(engine::Material("SpecialBall" + std::to_string(m)));
    material.SetColor("_Color", Colour(config.specialBall.mapColors[m]));
    special.materials[m] = &material;
  }
  special.renderer->SetMaterial(special.materials[0]);
  object.SetActive(false);
  return special;
}

// The back-ends of the outside services and the components that speak to them. The
// scene holds the concrete local back-ends (scene services are found by their exact
// type), and the managers are handed the interfaces; a run that wants them configured
// (an ad mode, a fixed day, offline) adds its own before the game is built, and only
// missing ones are added here.
void BuildServices(engine::Scene& scene, const SceneConfig& config) {
  engine::MainThreadQueue& queue = Service<engine::MainThreadQueue>(scene);
  Service<engine::Calendar>(scene);
  Service<engine::Network>(scene);
  engine::LocalAdService* ads = scene.GetService<engine::LocalAdService>();
  if (ads == nullptr) {
    // A run that configured no network gets one whose answers arrive in the frame after
    // each request and whose ads close after a few seconds of play: the same run then
    // shows the same ads at the same moments on every machine, and a headless run, with
    // no player to close them, goes on playing.
    engine::LocalAdService::Options options;
    options.initializeSeconds = 0.0;
    options.fillSeconds = 0.0;
    options.failSeconds = 0.0;
    options.slowSeconds = 0.0;
    options.autoCloseSeconds = 5.0;
    options.settleEachFrame = true;
    ads = &scene.AddService<engine::LocalAdService>(queue, options);
  }
  engine::LocalAnalyticsSink* sink = scene.GetService<engine::LocalAnalyticsSink>();
  if (sink == nullptr) {
    const engine::Storage* storage = scene.GetStorage();
    sink = &scene.AddService<engine::LocalAnalyticsSink>(
        storage != nullptr && storage->Directory().IsUsable() ? storage->Directory().Path() : std::string());
  }

  engine::GameObject& firebaseObject = scene.CreateObject("FireBaseAnalyticsManager");
  firebaseObject.AddComponent<FireBaseAnalyticsManager>().sink = sink;

  engine::GameObject& gaObject = scene.CreateObject("GameAnalyticsEvents");
  auto& ga = gaObject.AddComponent<GameAnalyticsEvents>();
  ga.sink = sink;
  // The object that carries the service's settings; active, so the service starts.
  ga.GAObject = &scene.CreateObject("GameAnalytics", &gaObject.transform());

  engine::GameObject& facebookObject = scene.CreateObject("FacbookSDKManager");
  facebookObject.AddComponent<FacbookSDKManager>().sink = sink;

  engine::GameObject& admobObject = scene.CreateObject("GoogleAdmobManager");
  auto& admob = admobObject.AddComponent<GoogleAdmobManager>();
  admob.service = ads;
  admob.IsTestAD = config.ads.isTestAD;
  admob.interID = config.ads.interID;
  admob.rewardID = config.ads.rewardID;
  admob.bannerID = config.ads.bannerID;

  // One local network plays the part of both networks.
  if (config.ads.ironSource) {
    engine::GameObject& ironObject = scene.CreateObject("IronSourceManager");
    auto& iron = ironObject.AddComponent<IronSourceManager>();
    iron.service = ads;
    iron.YOUR_APP_KEY = config.ads.ironSourceAppKey;
  }
  BuildAdOverlay(scene, *ads);
}

}  // namespace

GameWorld BuildGame(engine::Scene& scene, const SceneConfig& config, const BuildOptions& options) {
  GameWorld world;
  // Services first: colliders register with the physics when they are made.
  world.input = &Service<engine::Input>(scene);
  // Right after the input, so widgets see this frame's touches (and answer "over the UI").
  Service<engine::WidgetEvents>(scene);
  world.physics = &Service<engine::PhysicsWorld>(scene);
  world.tweens = &Service<engine::TweenSystem>(scene);
  world.sound = &Service<engine::AudioSystem>(scene);
  engine::AssetStore& assets = Service<engine::AssetStore>(scene);
  DeferredStart* later = options.deferUnseen ? &Service<DeferredStart>(scene) : nullptr;

  engine::GameObject& skyObject = scene.CreateObject("Sky");
  world.sky = &skyObject.AddComponent<engine::Skybox>();

  engine::GameObject& pivot = scene.CreateObject("ViewPivot");
  pivot.transform().SetPosition(kViewPivot);
  engine::GameObject& cameraObject = scene.CreateObject("Main Camera", &pivot.transform());
  cameraObject.transform().SetPosition(config.camera.position);
  cameraObject.transform().SetEulerAngles(config.camera.eulerAngles);
  world.camera = &cameraObject.AddComponent<engine::Camera>();
  world.camera->orthographicSize = config.camera.orthographicSize;
  scene.mainCamera = world.camera;

  BuildSound(scene, config, *world.sound, world, cameraObject, later);

  engine::GameObject& poolObject = scene.CreateObject("PoolManager");
  PoolManager& pool = poolObject.AddComponent<PoolManager>();
  world.pool = &pool;
  // Money labels live on a world canvas at the origin, so a label's anchored height is
  // its height in the world.
  engine::GameObject& canvasObject = scene.CreateObject("MoneyCanvas");
  pool.camCanvas = &canvasObject.AddComponent<engine::Canvas>();
  pool.camCanvas->renderMode = engine::Canvas::RenderMode::WorldSpace;
  pool.camCanvas->worldCamera = world.camera;
  canvasObject.AddComponent<engine::RectTransform>().sizeDelta = glm::vec2(0.0f);
  pool.mObject = PoolManager::LabelTemplate{MoneyLabelConfig{}, BuildMoneyLabel};
  pool.num = config.moneyLabelCount;
  BuildLooks(scene, config, pool, assets, later);

  SharedLooks looks;
  looks.pinMesh = &assets.AddMesh(engine::MakeCylinder(config.pin.triggerRadius * 0.6f, config.pin.triggerHeight, 16));
  looks.pinMaterial = &assets.AddMaterial(engine::Material("Pin"));
  looks.pinMaterial->SetColor("_Color", glm::vec4(0.95f, 0.95f, 1.0f, 1.0f));

  world.specialBall = &BuildSpecialBall(scene, config, assets);

  engine::GameObject& controllerObject = scene.CreateObject("GameManager");
  GameManager& game = controllerObject.AddComponent<GameManager>();
  world.gameManager = &game;
  if (later != nullptr) {
    later->game = &game;
    later->scene = &scene;
  }
  game.skyBoxMat = &world.sky->material;
  for (const ColorConfig& c : config.skyMapColors) game.skyMapColors.emplace_back(c.r, c.g, c.b, c.a);
  game.saveName = config.saveName;
  game.defaultSpeedGlobal = config.defaultSpeedGlobal;
  game.speedTap = config.speedTap;
  game.speedOffer = config.speedOffer;
  game.debugAdsMode = config.debugAdsMode;
  game.SpecialBall = world.specialBall;
  // Money labels turn to face the way the camera looks.
  game.transfMergePos = &cameraObject.transform();

  for (int m = 0; m < static_cast<int>(config.maps.size()); ++m) {
    RoadManager& road = BuildRoad(scene, config, m, pivot.transform(), looks);
    world.roads.push_back(&road);
    game._lstRoadMap.push_back(&road);
  }
  BuildHud(scene, config, world);
  BuildServices(scene, config);
  world.ads = scene.GetService<engine::LocalAdService>();
  world.analytics = scene.GetService<engine::LocalAnalyticsSink>();
  scene.FlushAwake();
  return world;
}
