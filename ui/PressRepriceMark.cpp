/*
 * Keeps the frame number of a price move made inside a press, so the mark lapses by itself once
 * the frame count advances.
 */
#include "ui/PressRepriceMark.h"

#include "engine/scene/Time.h"
#include "ui/UIManager.h"

void PressRepriceMark::Note(int before, int after) {
  if (after != before && UIManager::InPress()) frame_ = engine::Time::FrameCount();
}

bool PressRepriceMark::RepricedByAPress() const { return frame_ == engine::Time::FrameCount(); }
