#pragma once
// The guard of a priced button against a press on a label that no longer stands: a press
// that moves the button's price (a map switch shows another road's prices) marks its
// frame, and a later press of that frame on the same button is ignored
// (UIManager::PressScope). Each priced button keeps one beside its price.
#include <cstdint>

class PressRepriceMark {
 public:
  // The price goes from before to after; a move made inside a press marks this frame.
  void Note(int before, int after);
  // An earlier press of this frame moved the price.
  bool RepricedByAPress() const;

 private:
  std::int64_t frame_ = -1;
};
