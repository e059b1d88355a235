/*
 * Folds the income rows into one and unfolds them again by sliding their anchored heights.
 * Collapse measures the row spacing into distance, sends the rows to height 0 and leaves only the
 * current map's row visible; Expand stacks them again with that stored spacing, so distance must
 * be set before it runs. The arrow travels the height of the whole stack and turns over when its
 * slide ends. ShowLockedRows works apart from the folding and swaps labels for locks.
 */
#include "ui/UIPanelIncome.h"

#include <glm/vec3.hpp>

#include "core/GameManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenSystem.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"

namespace {

engine::RectTransform* RectOf(const engine::Image* image) {
  return image != nullptr ? image->gameObject().GetComponent<engine::RectTransform>() : nullptr;
}

float AnchoredY(const engine::Image* image) {
  const engine::RectTransform* rect = RectOf(image);
  return rect != nullptr ? rect->GetAnchoredPosition().y : 0.0f;
}

// A tween of the anchored height. The anchored position is the local position measured
// from a reference point that stays put while the panel slides, so moving the local
// position by the same amount moves the anchored one.
engine::TweenHandle SlideAnchoredY(engine::TweenSystem* tweens, engine::Image* image, float toY) {
  engine::RectTransform* rect = RectOf(image);
  if (rect == nullptr) return {};
  engine::Transform& t = rect->transform();
  // Without tweens the row jumps straight to its place, and the empty handle tells the caller that
  // no completion will come.
  if (tweens == nullptr) {
    rect->SetAnchoredPosition({rect->GetAnchoredPosition().x, toY});
    return {};
  }
  // A toggle pressed mid-slide starts from where the rows are; the old slide must not
  // pull them back.
  tweens->KillTarget(&t);
  glm::vec3 to = t.GetLocalPosition();
  // Converts the anchored target into a local one by adding the remaining distance: at local 30
  // and anchored -140, a target of 0 gives local 170.
  to.y += toY - rect->GetAnchoredPosition().y;
  return tweens->LocalMoveTo(t, to, UIPanelIncome::kSlideSeconds);
}

void TurnArrow(engine::Image* arrow, float degrees) {
  if (arrow != nullptr) arrow->transform().SetLocalEulerAngles({0.0f, 0.0f, degrees});
}

}  // namespace

void UIPanelIncome::ChangeIncomeView() {
  if (isMinimize)
    Expand();
  else
    Collapse();
}

void UIPanelIncome::Collapse() {
  engine::TweenSystem* tweens = engine::TweenSystem::Of(scene());
  const float rows = static_cast<float>(_imgIncome.size());
  if (const engine::RectTransform* first = _imgIncome.empty() ? nullptr : RectOf(_imgIncome.front())) {
    const float h = first->GetSize().y;
    // One row height plus two fifths of it as the gap: a height of 50 gives 70. If the first row
    // cannot be measured, the earlier spacing stays.
    distance = h + (2.0f * h) / 5.0f;
  }
  for (engine::Image* row : _imgIncome) {
    if (row == nullptr) continue;
    row->gameObject().SetActive(false);
    SlideAnchoredY(tweens, row, 0.0f);
  }
  const GameManager* game = GameManager::Instance();
  const int map = game != nullptr ? game->currentMapId : 0;
  // An index outside the rows, or an empty row slot, leaves all rows hidden.
  if (map >= 0 && map < static_cast<int>(_imgIncome.size()) && _imgIncome[static_cast<std::size_t>(map)] != nullptr)
    _imgIncome[static_cast<std::size_t>(map)]->gameObject().SetActive(true);
  if (_arrow != nullptr) {
    engine::Image* arrow = _arrow;
    // The stack spans one spacing fewer than it has rows: four rows 70 apart lift the arrow by
    // 210, and Expand lowers it by the same amount.
    const float lift = rows > 0.0f ? distance * (rows - 1.0f) : 0.0f;
    engine::TweenHandle slide = SlideAnchoredY(tweens, arrow, AnchoredY(arrow) + lift);
    if (slide)
      slide.OnComplete([arrow] { TurnArrow(arrow, 180.0f); });
    else
      TurnArrow(arrow, 180.0f);
  }
  isMinimize = true;
}

void UIPanelIncome::Expand() {
  engine::TweenSystem* tweens = engine::TweenSystem::Of(scene());
  const float rows = static_cast<float>(_imgIncome.size());
  for (std::size_t i = 0; i < _imgIncome.size(); ++i) {
    engine::Image* row = _imgIncome[i];
    if (row == nullptr) continue;
    row->gameObject().SetActive(true);
    // The first row stays where it is; the others stack below it.
    SlideAnchoredY(tweens, row, AnchoredY(_imgIncome.front()) - distance * static_cast<float>(i));
  }
  if (_arrow != nullptr) {
    engine::Image* arrow = _arrow;
    const float drop = rows > 0.0f ? distance * (rows - 1.0f) : 0.0f;
    engine::TweenHandle slide = SlideAnchoredY(tweens, arrow, AnchoredY(arrow) - drop);
    if (slide)
      slide.OnComplete([arrow] { TurnArrow(arrow, 0.0f); });
    else
      TurnArrow(arrow, 0.0f);
  }
  isMinimize = false;
}

// With unlocked at 2, rows 0 and 1 show their label and later rows their lock. Objects already in
// the right state are not switched again, and the lock list may be shorter than the label list.
void UIPanelIncome::ShowLockedRows(int unlocked) {
  for (std::size_t i = 0; i < _txtIncome.size(); ++i) {
    const bool open = static_cast<int>(i) < unlocked;
    if (engine::Text* label = _txtIncome[i]; label != nullptr && label->gameObject().activeSelf() != open)
      label->gameObject().SetActive(open);
    if (i < _lockIncome.size())
      if (engine::GameObject* lock = _lockIncome[i]; lock != nullptr && lock->activeSelf() == open) lock->SetActive(!open);
  }
}
