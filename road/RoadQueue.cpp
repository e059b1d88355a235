// The road's balls and its queue: balls wait in a column above the start of the move
// path, drop, and join the road one at a time when the entrance is clear. While the
// queue holds balls, balls finishing a lap go back to its top.
#include <algorithm>

#include <glm/geometric.hpp>

#include "core/GameManager.h"
#include "core/IntMath.h"
#include "engine/path/PathFollower.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "road/BallCollCheck.h"
#include "road/BallControl.h"
#include "road/PoolManager.h"
#include "road/RoadManager.h"
#include "services/AudioManager.h"
#include "ui/UIManager.h"

namespace {

// A queued ball stops this far above the ball below it while the entrance is blocked.
constexpr float kQueueSpacing = 1.1f;

float Height(const engine::Component* c) { return c->transform().GetPosition().y; }

}  // namespace

void RoadManager::MoveBallByPath() {
  // Balls are never destroyed in this game, so no entry goes missing; a null one would
  // be a broken set-up and is skipped.
  std::erase(_ballsOnMap, nullptr);
  // The rolling look is only drawn: a headless run skips the pass over the balls.
  if (scene().drawn)
    for (BallControl* ball : _ballsOnMap) ball->PathMove();
  if (_ballQueueCheck != nullptr) _ballQueueCheck->CheckOverlap();

  const bool entranceFree = _ballQueueCheck == nullptr || _ballQueueCheck->isFree;
  if (entranceFree) {
    for (BallControl* ball : QueueBalls) ball->_dropSpeed = DropSpeed;
  } else if (!QueueBalls.empty() && _ballCollChecks.size() > 1) {
    const float waitHeight = Height(_ballCollChecks[1]);
    BallControl* front = QueueBalls.front();
    front->_dropSpeed = Height(front) <= waitHeight ? 0.0f : DropSpeed;
    for (std::size_t i = 1; i < QueueBalls.size(); ++i) {
      const float below = Height(QueueBalls[i - 1]);
      QueueBalls[i]->_dropSpeed = Height(QueueBalls[i]) <= below + kQueueSpacing ? 0.0f : DropSpeed;
    }
  }
  // The map buttons stay hidden while a merge runs.
  if (UIManager* hud = UIManager::Instance()) hud->DisableChangeMapBtn(!onMerge);
}

engine::Task RoadManager::CourtnQueueBall() {
  for (;;) {
    if (QueueBalls.empty()) co_return;
    const float dt = engine::Time::DeltaTime();
    for (BallControl* ball : QueueBalls) {
      engine::Transform& t = ball->transform();
      const float step = std::clamp(dt * ball->_dropSpeed, 0.0f, 1.0f);
      t.SetPositionLess(glm::vec3(0.0f, step, 0.0f));
    }
    BallControl* front = QueueBalls.front();
    const bool entranceFree = _ballQueueCheck == nullptr || _ballQueueCheck->isFree;
    if (Height(front) <= 0.0f && entranceFree) {
      front->OnInitGame(0.0f, themeSkin);
      front->transform().SetParent(&transform(), true);
      QueueBalls.erase(QueueBalls.begin());
      AddBallToMap(front);
      // One task runs per queued ball and the probe is read once a frame: without this
      // every waiting task admitted a ball in the same frame, all at the start of the
      // path, and they rolled on as one. The entrance now holds a ball until the probe
      // looks again next frame.
      if (_ballQueueCheck != nullptr) _ballQueueCheck->isFree = false;
      SaveRoadData();
      _onCheckButtonEvent.Invoke();
      co_return;
    }
    co_await engine::NextFrame();
  }
}

void RoadManager::AddBallToQueueList(const std::shared_ptr<BallModel>& model, BallControl* exitBall, bool isMerge) {
  if (_ballCollChecks.empty()) return;
  const glm::vec3 top = _ballCollChecks.back()->transform().GetPosition();
  if (exitBall != nullptr) {
    std::erase(_ballsOnMap, exitBall);
    exitBall->ChangeModelSkin(themeSkin);
    exitBall->IsPhysicsMode(false);
    exitBall->transform().SetPosition(top);
    QueueBalls.push_back(exitBall);
  } else {
    PoolManager* pool = PoolManager::Instance();
    if (pool == nullptr || _ballsPrefab.empty() || model == nullptr) return;
    BallControl* ball = pool->CheckAndGetBallFromPool(_ballsPrefab[0], top, &transform());
    ball->ChangeModelSkin(themeSkin);
    ball->IsPhysicsMode(false);
    ball->SetBallModel(model->Map, model->BType);
    QueueBalls.push_back(ball);
    if (isMerge)
      ResetBallMergeModel();
    else
      ResetBallAddModel();
  }
  _onCheckButtonEvent.Invoke();
  StartTask(CourtnQueueBall());
  // A new ball (bought, merged, given) is saved at once: it was paid for, and the run
  // may end before it drops onto the road. A ball coming round again changes nothing.
  if (exitBall == nullptr) SaveRoadData();
}

void RoadManager::AddBallToMap(BallControl* ball) { _ballsOnMap.push_back(ball); }

bool RoadManager::CheckQueueBall() {
  if (QueueBalls.empty()) {
    haveQueueBalls = false;
    return false;
  }
  if (!_ballCollChecks.empty() && Height(QueueBalls.front()) <= Height(_ballCollChecks.front())) {
    haveQueueBalls = true;
    return true;
  }
  return haveQueueBalls;
}

bool RoadManager::CheckBallSpaceToAdd() {
  if (QueueBalls.empty() || _ballCollChecks.empty())
    haveSpace = QueueBalls.empty();
  else
    haveSpace = Height(QueueBalls.back()) - 1.0f <= Height(_ballCollChecks.back());
  return haveSpace;
}

void RoadManager::AddBall() {
  if (!CheckBallSpaceToAdd()) return;
  if (AudioManager* audio = AudioManager::ADInstance()) audio->PlayAudioByType(EAudioType::AddBall);
  addBallCount = IntMath::SaturatingAdd(addBallCount, 1);
  AddBallToQueueList(_ballModelToAdd, nullptr, false);
  GameManager* game = GameManager::Instance();
  if (game != nullptr && !game->PlayerSaveData.addBallGuide) {
    HideHandGuide();
    game->PlayerSaveData.addBallGuide = true;
    game->SavePlayerData();
  }
}

engine::Task RoadManager::CourtnBallsFollow(std::vector<BallControl*> balls, float duration) {
  float t = duration;
  while (t > 0.0f) {
    const float dt = engine::Time::DeltaTime();
    t -= dt;
    if (tranfMergeView != nullptr) {
      const glm::vec3 target = tranfMergeView->GetPosition();
      for (BallControl* ball : balls) {
        engine::Transform& at = ball->transform();
        const glm::vec3 position = at.GetPosition();
        const float followSpeed = ball->_follower != nullptr ? ball->_follower->followSpeed : ball->speed;
        const float step = glm::distance(position, target) * dt;
        const float span = 2.0f * followSpeed * t;
        // As t runs out the fraction grows toward the whole way; once t is spent
        // (negative) the ball stays, and a zero span means "arrive now".
        float f = 0.0f;
        if (span > 0.0f)
          f = std::clamp(step / span, 0.0f, 1.0f);
        else if (span == 0.0f && step > 0.0f)
          f = 1.0f;
        at.SetPosition(position + (target - position) * f);
      }
    }
    co_await engine::NextFrame();
  }
}
