#pragma once
// Base of a game HUD: a state, the gold and level labels, and the screens a HUD opens
// and closes. This game uses the gold label only; the rest is the base's contract.
#include <cstdint>
#include <string_view>

#include "engine/scene/Component.h"
#include "engine/scene/Hook.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

enum class UIState : std::int32_t {
  IDLE = 0,
  SETTING = 1,
  WIN = 2,
  LOSE = 3,
  SHOP = 4,
  PAUSE = 5,
};

class UIAdapter : public engine::Component {
 public:
  UIState _state = UIState::IDLE;
  engine::GameObject* _settingUI = nullptr;
  engine::GameObject* _winUI = nullptr;
  engine::GameObject* _loseUI = nullptr;
  engine::Text* _txtGold = nullptr;
  engine::Text* _txtLevel = nullptr;

  static inline engine::Hook _onWinEvent;
  static inline engine::Hook _onLoseEvent;
  static inline engine::Hook _onLevelStart;

  // Loading another scene is not something this single-scene game does; the call is
  // reported and ignored.
  void ReloadScene(int id);
  virtual void OpenUI(engine::GameObject* ui);
  virtual void CloseUI(engine::GameObject* ui);
  virtual void SetGoldText(std::string_view text);
  virtual void SetLevelText(std::string_view text);
  virtual void OnWin();
  virtual void OnLose();
};
