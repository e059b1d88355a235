/*
 * Gives a HUD its default behaviour: screens are shown and hidden by activating their objects,
 * labels are written through their widget pointers, and a null screen or label is skipped. Winning
 * or losing only records the state here.
 */
#include "ui/UIAdapter.h"

#include <cstdio>

#include "engine/scene/GameObject.h"
#include "engine/widgets/Text.h"

void UIAdapter::ReloadScene(int id) {
  std::fprintf(stderr, "pinspiral: scene %d is not part of this game; staying in the current one\n", id);
}

void UIAdapter::OpenUI(engine::GameObject* ui) {
  if (ui != nullptr) ui->SetActive(true);
}

void UIAdapter::CloseUI(engine::GameObject* ui) {
  if (ui != nullptr) ui->SetActive(false);
}

void UIAdapter::SetGoldText(std::string_view text) {
  if (_txtGold != nullptr) _txtGold->SetText(text);
}

void UIAdapter::SetLevelText(std::string_view text) {
  if (_txtLevel != nullptr) _txtLevel->SetText(text);
}

void UIAdapter::OnWin() { _state = UIState::WIN; }

void UIAdapter::OnLose() { _state = UIState::LOSE; }
