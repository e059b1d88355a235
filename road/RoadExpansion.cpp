// Route expansion: the road grows by one loop per purchase. The loop's shape is the
// route-to-add path, lowered below the loops before it; the tube's top moves down with
// it and the camera steps out.
#include "engine/path/Path.h"
#include "engine/path/PathFollower.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Transform.h"
#include "road/BallControl.h"
#include "road/RoadManager.h"
#include "services/AudioManager.h"

void RoadManager::SetSplinePointPos(engine::Path* spline, std::size_t id, glm::vec3 pos) {
  if (spline != nullptr) spline->SetPoint(id, engine::ControlPoint::FromPosition(pos));
}

void RoadManager::UpdateBalRoute() {
  // Followers keep their distance from the start, so balls on the unchanged part of the
  // road stay where they are.
  for (BallControl* ball : _ballsOnMap)
    if (ball->_follower != nullptr) ball->_follower->ApplyPose();
}

void RoadManager::CamViewUpdate() {
  engine::Camera* camera = engine::Camera::Main();
  if (camera == nullptr) return;
  engine::Transform& t = camera->transform();
  t.SetPosition(t.GetPosition() + camOffset);
  t.SetEulerAngles(t.GetEulerAngles() + camRotOffset);
  camera->orthographicSize += camViewSize;
}

void RoadManager::AddRouter() {
  if (expandTimes >= roadModel.MaxExpends) return;
  engine::Path* road = _refSpline[0];
  engine::Path* tube = _refSpline[1];
  if (road == nullptr || tube == nullptr || _routeToAdd == nullptr || road->GetPointCount() < 3 ||
      tube->GetPointCount() < 4)
    return;
  if (AudioManager* audio = AudioManager::ADInstance()) audio->PlayAudioByType(EAudioType::AddRoute);

  const std::size_t n = road->GetPointCount();
  const float drop = roadPointHeightDrop * static_cast<float>(n - 3);
  for (std::size_t i = 0; i < _routeToAdd->GetPointCount(); ++i) {
    const glm::vec3 p = _routeToAdd->GetPoint(i).position;
    SetSplinePointPos(road, n - 2 + i, glm::vec3(p.x, p.y - drop, p.z));
  }

  // Tube points 2 and 3 take their height from point 1: the tube's top stays level.
  glm::vec3 a[4];
  for (std::size_t k = 0; k < 4; ++k) a[k] = tube->GetPoint(k).position;
  const float d = tubeHeightDrop;
  SetSplinePointPos(tube, 0, glm::vec3(a[0].x, a[0].y + d, a[0].z));
  SetSplinePointPos(tube, 1, glm::vec3(a[1].x, a[1].y + d, a[1].z));
  SetSplinePointPos(tube, 2, glm::vec3(a[2].x, a[1].y + d, a[2].z));
  SetSplinePointPos(tube, 3, glm::vec3(a[3].x, a[1].y + d + 1.0f, a[3].z));

  GetAllPoints();
  SetRouteTrigger();
  expandTimes += 1;
  CamViewUpdate();
  _onCheckButtonEvent.Invoke();
  road->Rebuild();
  tube->Rebuild();
  if (_movePath != nullptr) _movePath->Rebuild();
  UpdateBalRoute();
  SaveRoadData();
}
