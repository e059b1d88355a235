#include "engine/tween/Ease.h"

#include <glm/gtx/easing.hpp>

namespace engine {

float Evaluate(Ease ease, float t) {
  // Pinned ends: the float sines of the elastic curves miss 0 and 1 by a few ulps, and
  // a finished tween must land exactly. Clamping also keeps glm's curves in their domain.
  if (!(t > 0.0f)) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return glm::quadraticEaseIn(t);
    case Ease::OutQuad: return glm::quadraticEaseOut(t);
    case Ease::InOutQuad: return glm::quadraticEaseInOut(t);
    case Ease::InCubic: return glm::cubicEaseIn(t);
    case Ease::OutCubic: return glm::cubicEaseOut(t);
    case Ease::InOutCubic: return glm::cubicEaseInOut(t);
    case Ease::InSine: return glm::sineEaseIn(t);
    case Ease::OutSine: return glm::sineEaseOut(t);
    case Ease::InOutSine: return glm::sineEaseInOut(t);
    case Ease::InBack: return glm::backEaseIn(t);
    case Ease::OutBack: return glm::backEaseOut(t);
    case Ease::InOutBack: return glm::backEaseInOut(t);
    case Ease::InBounce: return glm::bounceEaseIn(t);
    case Ease::OutBounce: return glm::bounceEaseOut(t);
    case Ease::InOutBounce:
      // glm 0.9.9's bounceEaseInOut feeds 2t where its first half needs 1 - 2t (it starts
      // at 0.5 and falls), so the halves are joined here from its In and Out curves.
      return t < 0.5f ? 0.5f * glm::bounceEaseIn(2.0f * t) : 0.5f * glm::bounceEaseOut(2.0f * t - 1.0f) + 0.5f;
    case Ease::InElastic: return glm::elasticEaseIn(t);
    case Ease::OutElastic: return glm::elasticEaseOut(t);
    case Ease::InOutElastic: return glm::elasticEaseInOut(t);
  }
  return t;
}

}  // namespace engine
