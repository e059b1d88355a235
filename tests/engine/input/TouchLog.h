#pragma once
// This frame's touches as text, "0B 1S": finger id and phase letter (Began, Moved,
// Stationary, Ended, Canceled), so a frame sequence reads as one table row.
#include <string>

#include "engine/input/Input.h"

namespace input_test {

inline std::string Describe(const engine::Input& input) {
  std::string text;
  for (const engine::Touch& touch : input.Touches()) {
    if (!text.empty()) text += ' ';
    text += std::to_string(touch.fingerId);
    text += "BMSEC"[static_cast<int>(touch.phase)];
  }
  return text;
}

}  // namespace input_test
