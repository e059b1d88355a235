#pragma once
// The studio's shared text and geometry helpers: the short money text every money
// label shows behind its "$", the offer countdowns' minutes-and-seconds text, a
// null-safe label setter, a ray cast under the pointer, a distance and the viewport
// position of a world point. Static functions, no state.
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Camera.h"

namespace VelkCore {

class VelkGameCore {
 public:
  VelkGameCore() = delete;

  // `num` in K, M or B (band chosen by magnitude before rounding, so 999,999 is "1000K"),
  // rounded to `digit` decimals with ties to even on the float value, trailing zeros
  // dropped: 1234 -> "1.23K", 1500 with 0 decimals -> "2K". Amounts below 1,000 in
  // magnitude and INT32_MIN are written in full. Throws std::invalid_argument unless
  // `digit` is 0 to 6.
  static std::string ConvertLongNumToMoneyText(int num, int digit);

  // "MM : SS" of the whole seconds in `timer`, truncated toward zero; minutes are not
  // wrapped into hours (3725 -> "62 : 05").
  static std::string TimerCountShow(float timer);

  template <class Label>
  static void SetTMGUI(Label* tmgui, std::string_view text) {
    if (tmgui) tmgui->SetText(std::string(text));
  }

  // The first collider under the pointer: the main camera's ray through the pointer's
  // screen position, cast up to `distance` world units (on the layers of `mask` only, in
  // the second form). The hit gives the point, normal, distance and collider; when
  // nothing is hit (or the scene has no main camera, input or physics) it is the empty
  // hit, with no collider. Game thread only.
  static engine::RaycastHit VelkRaycastMouse(float distance);
  static engine::RaycastHit VelkRaycastMouse(float distance, engine::LayerMask mask);

  static float VelkDeistance(glm::vec3 a, glm::vec3 b);

  // Viewport position (0..1 from the lower left of the view, z = 0) of worldPos as seen
  // by the camera the canvas draws with; the canvas must have one (`worldCamera`).
  template <class Canvas>
  static glm::vec3 ConvertViewPosToCavansPos(glm::vec3 worldPos, const Canvas& canvas) {
    const glm::vec3 viewport = canvas.worldCamera->WorldToViewportPoint(worldPos);
    return {viewport.x, viewport.y, 0.0f};
  }

  // Level reports for the studio's level-based games, to the "firebase" and
  // "gameanalytics" services (each only when its wrapper exists). This game has no
  // levels and sends none of them.
  static void StartLevelEvent(int level);
  static void CompleteLevelEvent(int level, std::string_view stimes);
  static void LoseGameEvent(int level);
  static void ReplayGameEvent(int level, std::string_view type);
  // The duration bucket of a completion time ("020" ... "99vc"); empty without Firebase.
  static std::string CompleteTimes(float times);
  static void ReplayGameWinEvent() {}
  static void ReplayGameLoseEvent() {}
};

}  // namespace VelkCore
