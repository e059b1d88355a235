/*
 * Puts a yes/no question between the start-over button and the game's restart. The question
 * panel's active flag is the only state: asking sets it, confirming or cancelling clears it.
 */
#include "ui/UIStartOver.h"

#include "core/GameManager.h"
#include "engine/scene/GameObject.h"
#include "engine/widgets/Button.h"

void UIStartOver::Awake() {
  if (_btnStartOver != nullptr) _btnStartOver->onClick.Add(this, [this] { AskStartOver(); });
  if (_btnYes != nullptr) _btnYes->onClick.Add(this, [this] { ConfirmStartOver(); });
  if (_btnNo != nullptr) _btnNo->onClick.Add(this, [this] { CancelStartOver(); });
  if (_confirmPanel != nullptr) _confirmPanel->SetActive(false);
}

void UIStartOver::OnDestroy() {
  // The callbacks capture this, so they must be gone before the component is.
  for (engine::Button* button : {_btnStartOver, _btnYes, _btnNo})
    if (button != nullptr) button->onClick.RemoveAll(this);
}

// A panel closed with the question open asks again next time.
void UIStartOver::OnDisable() { CancelStartOver(); }

void UIStartOver::AskStartOver() {
  if (_confirmPanel != nullptr) _confirmPanel->SetActive(true);
}

void UIStartOver::ConfirmStartOver() {
  // A Yes counts only while the question is up; as the panel is hidden before the restart, a
  // repeated press ends here.
  if (_confirmPanel == nullptr || !_confirmPanel->activeSelf()) return;
  _confirmPanel->SetActive(false);
  if (GameManager* game = GameManager::Instance()) game->StartOver();
}

void UIStartOver::CancelStartOver() {
  if (_confirmPanel != nullptr && _confirmPanel->activeSelf()) _confirmPanel->SetActive(false);
}
