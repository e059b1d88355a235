#pragma once
// The settings panel's "Start over" button and its confirmation. A press shows
// "Start over?" with "Yes" and "No"; "Yes" asks the game controller to start over (the
// old save and preferences are moved aside, not deleted, and the game restarts as on its
// first day); "No", or closing the panel, hides the question again.
#include "engine/scene/Component.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

class UIStartOver : public engine::Component {
 public:
  engine::Button* _btnStartOver = nullptr;
  engine::GameObject* _confirmPanel = nullptr;
  engine::Button* _btnYes = nullptr;
  engine::Button* _btnNo = nullptr;

  // Registered at creation: the panel starts hidden.
  void Awake() override;
  void OnDestroy() override;
  void OnDisable() override;

  void AskStartOver();
  void ConfirmStartOver();
  void CancelStartOver();
};
