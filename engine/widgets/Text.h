#pragma once
// A text label. The renderer lays it out inside its RectTransform; the game only sets
// the text, which keeps its capacity, so rewriting a label every frame allocates
// nothing once its longest text has been seen.
#include <string>
#include <string_view>

#include "engine/widgets/Graphic.h"

namespace engine {

class Text : public Graphic {
 public:
  enum class Align { Left, Center, Right };

  float fontSize = 24.0f;
  Align alignment = Align::Center;
  bool bold = false;

  const std::string& GetText() const { return text_; }
  void SetText(std::string_view text) { text_.assign(text.data(), text.size()); }

 private:
  std::string text_;
};

}  // namespace engine
