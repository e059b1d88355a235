// Pins beside the road, and the limits on pins and balls that grow with every loop.
#include "core/GameManager.h"
#include "core/IntMath.h"
#include "engine/path/PathPositioner.h"
#include "engine/scene/GameObject.h"
#include "road/PinControl.h"
#include "road/RoadManager.h"
#include "services/AudioManager.h"

int RoadManager::PerLoop(int perRoute, int expandTimes) {
  return IntMath::SaturatingMul(perRoute, IntMath::SaturatingAdd(expandTimes, 1));
}

bool RoadManager::IsMaxPin() {
  MaxPin = PerLoop(roadModel.MaxPinPerRoute, expandTimes);
  return static_cast<int>(_pinsOnMap.size()) >= MaxPin;
}

bool RoadManager::IsMaxBall() {
  MaxBall = PerLoop(roadModel.MaxBallPerRoute, expandTimes);
  // The three balls of a running merge still count: they become one ball in the queue,
  // and buying in their place meanwhile would carry the road past its limit.
  CurrentTotalBall = static_cast<int>(_ballsOnMap.size() + QueueBalls.size() + mergingBalls_.size());
  return CurrentTotalBall >= MaxBall;
}

PinControl& RoadManager::MakePin(int index) {
  PinControl& pin = pinObj.Instantiate(scene(), &transform());
  if (pin.positioner != nullptr) {
    // Pin k always stands at pinStartDis + k × pinDistance along the road, and its side
    // follows from k alone: odd pins face forward, even ones keep the template's way. A
    // restore makes pin k the same way, so it comes back on the side it was bought on.
    pin.positioner->distance = roadModel.pinStartDis + roadModel.pinDistance * static_cast<float>(index);
    if (index % 2 == 1) pin.positioner->direction = engine::PathPositioner::Direction::Forward;
  }
  return pin;
}

void RoadManager::AddPin() {
  // The sound plays on every press, also at the limit.
  if (AudioManager* audio = AudioManager::ADInstance()) audio->PlayAudioByType(EAudioType::Merge);
  const int n = static_cast<int>(_pinsOnMap.size());
  if (n < PerLoop(roadModel.MaxPinPerRoute, expandTimes) && pinObj) {
    _pinsOnMap.push_back(&MakePin(n));
    for (PinControl* pin : _pinsOnMap)
      if (pin->positioner != nullptr) pin->positioner->ApplyPose();
    addPinCount = IntMath::SaturatingAdd(addPinCount, 1);
  }
  _onCheckButtonEvent.Invoke();
  SaveRoadData();
  GameManager* game = GameManager::Instance();
  if (game != nullptr && !game->PlayerSaveData.addPinGuide) {
    HideHandGuide();
    game->PlayerSaveData.addPinGuide = true;
    game->SavePlayerData();
  }
}
