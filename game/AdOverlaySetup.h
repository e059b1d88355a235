#pragma once
// What the local ad network puts on the screen: a full-screen test ad while one is shown
// (its title, its format, a close button and an area the player may tap as "the ad"),
// and the banner strip at the bottom while a banner is up. They sit on a canvas of their
// own above the HUD, as a real network's views cover the game.
#include <optional>
#include <vector>

#include "engine/platform/AdService.h"
#include "engine/scene/Component.h"

namespace engine {
class Button;
class GameObject;
class LocalAdService;
class Scene;
class Text;
}  // namespace engine

// Follows the ad service each frame: shows and hides the test ad and the banner strip.
//
// Each of the two is a group whose parts are all leaves, and the parts are switched, not
// the group: switching an object that has children copies its child list, and an ad
// shown during play must not touch the heap.
class AdOverlay : public engine::Component {
 public:
  // The HUD draws at 10; the ads draw over everything.
  static constexpr int kSortingOrder = 1000;

  engine::LocalAdService* service = nullptr;
  std::vector<engine::GameObject*> fullScreenParts;
  std::vector<engine::GameObject*> bannerParts;
  engine::Text* formatLabel = nullptr;
  engine::Button* closeButton = nullptr;
  engine::Button* adArea = nullptr;

  void Update() override;

  bool FullScreenShown() const { return fullScreenShown_; }
  bool BannerShown() const { return bannerShown_; }
  static void Show(const std::vector<engine::GameObject*>& parts, bool shown);

 private:
  std::optional<engine::AdFormat> shownFormat_;
  bool fullScreenShown_ = false;
  bool bannerShown_ = false;
};

AdOverlay& BuildAdOverlay(engine::Scene& scene, engine::LocalAdService& ads);
