// Route expansion: the road grows by one loop per purchase. The loop's shape is the
// route-to-add path, lowered below the loops before it; the tube's top moves down with
// it and the camera steps out.
#include <algorithm>
#include <vector>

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

void RoadManager::UpdateBalRoute(const std::vector<glm::vec3>& oldPoints, double oldLength) {
  if (_movePath == nullptr) return;
  const engine::Path& path = *_movePath;
  // The move path is the same as before up to the first point the expansion changed,
  // and a stretch of curve is shaped by the two points on either side of it. Followers
  // keep their distance from the start, so balls before that stay exactly where they
  // are.
  std::size_t changed = 0;
  while (changed < oldPoints.size() && changed < path.GetPointCount() &&
         path.GetPoint(changed).position == oldPoints[changed])
    ++changed;
  const double length = static_cast<double>(path.GetLength());
  const double kept =
      changed >= 3 ? path.spline.PercentAtPoint(changed - 3) * length : 0.0;
  // Past it the road has a new loop and the tube's top sits a loop lower. A ball there
  // goes to the place on the new path nearest where it stands: on the new loop, which
  // runs on where the old road ended, on the tube's rise and its unchanged top, that is
  // where it already is. It lies at most the growth further along than before.
  const double grown = std::max(length - oldLength, 0.0);
  constexpr double kSlack = 2.0;
  for (BallControl* ball : _ballsOnMap) {
    engine::PathFollower* follower = ball->_follower;
    if (follower == nullptr) continue;
    const double distance = static_cast<double>(follower->GetDistance());
    if (follower->GetPath() != _movePath || distance <= kept) {
      follower->ApplyPose();
      continue;
    }
    const glm::vec3 at = ball->transform().GetPosition();
    const glm::vec3 shownAt = ball->LookPosition();
    const double from = std::max(kept, distance - kSlack);
    follower->SetDistance(static_cast<float>(path.NearestDistance(at, from, distance + grown + kSlack)));
    // Where the tube's bottom bend gave way to the new loop, the nearest place can be a
    // couple of units off. The ball is there at once; its look follows within a moment.
    ball->GlideLookFrom(shownAt);
  }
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

  // The move path as it stands, for the balls to find their places on the new one.
  std::vector<glm::vec3> oldPoints;
  double oldLength = 0.0;
  if (_movePath != nullptr) {
    oldPoints.reserve(_movePath->GetPointCount());
    for (std::size_t i = 0; i < _movePath->GetPointCount(); ++i) oldPoints.push_back(_movePath->GetPoint(i).position);
    oldLength = static_cast<double>(_movePath->GetLength());
  }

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
  UpdateBalRoute(oldPoints, oldLength);
  SaveRoadData();
}
