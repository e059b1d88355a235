#include "game/GameSetup.h"

#include <string>

#include "core/GameManager.h"
#include "engine/path/Path.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Skybox.h"
#include "road/RoadManager.h"

namespace {

// World position of the axis the roads wind around; the view pivot stands on it.
constexpr glm::vec3 kViewPivot{0.0f, 0.0f, 3.5f};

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

RoadManager& BuildRoad(engine::Scene& scene, const SceneConfig& config, int mapIndex, engine::Transform& pivot) {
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
  road._ballsPrefab.emplace_back(RoadManager::BallTemplate{config.ball, {}});

  road._refSpline[0] = &CreatePath(scene, "RoadPath", root, map.roadPoints);
  road._refSpline[1] = &CreatePath(scene, "TubePath", root, map.tubePoints, &map.tubeNormals);
  road._movePath = &CreatePath(scene, "MovePath", root, {});
  road._routeToAdd = &CreatePath(scene, "RouteToAdd", root, map.routeToAdd);
  road.GetAllPoints();
  if (map.routeToAdd.empty()) road.GetRoutePoints();

  // The end of the road is where the tube begins.
  road.endTrigger = &CreateAt(scene, "EndTrigger", root, map.tubePoints.front(), "EndRoute");
  CreateAt(scene, "StartTrigger", root, map.startTrigger, "StartRoute");
  CreateAt(scene, "QueueProbe", root, map.queueProbe);
  for (std::size_t k = 0; k < map.queueMarkers.size(); ++k)
    CreateAt(scene, "QueueMarker" + std::to_string(k), root, map.queueMarkers[k]);
  road.tranfMergeView = &CreateAt(scene, "MergeView", root, map.mergeViewPoint).transform();

  // A road that never saved is written with this record: the road as configured.
  road.RoadData = road.CaptureRoadData();
  // Only map 0 is shown at start; the others wait, hidden, with all their state.
  object.SetActive(mapIndex == 0);
  return road;
}

}  // namespace

GameWorld BuildGame(engine::Scene& scene, const SceneConfig& config) {
  GameWorld world;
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

  engine::GameObject& controllerObject = scene.CreateObject("GameManager");
  GameManager& game = controllerObject.AddComponent<GameManager>();
  world.gameManager = &game;
  game.skyBoxMat = &world.sky->material;
  for (const ColorConfig& c : config.skyMapColors) game.skyMapColors.emplace_back(c.r, c.g, c.b, c.a);
  game.saveName = config.saveName;
  game.defaultSpeedGlobal = config.defaultSpeedGlobal;
  game.speedTap = config.speedTap;
  game.speedOffer = config.speedOffer;
  game.debugAdsMode = config.debugAdsMode;

  for (int m = 0; m < static_cast<int>(config.maps.size()); ++m) {
    RoadManager& road = BuildRoad(scene, config, m, pivot.transform());
    world.roads.push_back(&road);
    game._lstRoadMap.push_back(&road);
  }
  scene.FlushAwake();
  return world;
}
