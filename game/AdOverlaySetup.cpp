#include "game/AdOverlaySetup.h"

#include <string>
#include <string_view>

#include "engine/input/Input.h"
#include "engine/platform/LocalAdService.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "game/WidgetBuilders.h"

namespace {

using namespace widgets;

// Canvas units are pixels of the reference phone screen (540 x 960), as the HUD's.
constexpr glm::vec4 kBackdrop{0.02f, 0.02f, 0.05f, 0.96f};
constexpr glm::vec4 kAdFace{0.95f, 0.95f, 0.9f, 1.0f};
constexpr glm::vec4 kInk{0.1f, 0.1f, 0.15f, 1.0f};
constexpr glm::vec4 kClose{0.85f, 0.25f, 0.25f, 1.0f};
constexpr glm::vec4 kBannerFace{0.98f, 0.8f, 0.2f, 1.0f};
constexpr int kBannerWidth = 468;
constexpr int kBannerHeight = 60;

std::string_view FormatName(engine::AdFormat format) {
  switch (format) {
    case engine::AdFormat::Interstitial: return "Interstitial";
    case engine::AdFormat::Rewarded: return "Rewarded video";
    case engine::AdFormat::Banner: return "Banner";
  }
  return "";
}

}  // namespace

void AdOverlay::Show(const std::vector<engine::GameObject*>& parts, bool shown) {
  for (engine::GameObject* part : parts) part->SetActive(shown);
}

void AdOverlay::Update() {
  if (service == nullptr) return;
  const std::optional<engine::LocalAdService::Shown> shown = service->Showing();
  if (fullScreenShown_ != shown.has_value()) {
    fullScreenShown_ = shown.has_value();
    Show(fullScreenParts, fullScreenShown_);
    // The ad takes the screen's touches, as a real network's view does: a drag or a
    // press under way in the game ends here.
    if (fullScreenShown_)
      if (engine::Input* input = engine::Input::Of(scene())) input->CancelTouches();
  }
  // The label keeps its buffer, and is written only when the format changes.
  if (shown && formatLabel != nullptr && shownFormat_ != shown->format) {
    formatLabel->SetText(FormatName(shown->format));
    shownFormat_ = shown->format;
  }
  if (bannerShown_ != service->BannerShown()) {
    bannerShown_ = !bannerShown_;
    Show(bannerParts, bannerShown_);
  }
}

AdOverlay& BuildAdOverlay(engine::Scene& scene, engine::LocalAdService& ads) {
  engine::GameObject& canvasObject = scene.CreateObject("AdOverlay");
  auto& canvas = canvasObject.AddComponent<engine::Canvas>();
  canvas.renderMode = engine::Canvas::RenderMode::ScreenSpaceOverlay;
  canvas.sortingOrder = AdOverlay::kSortingOrder;
  engine::Transform& root = canvasObject.transform();
  AdOverlay& overlay = canvasObject.AddComponent<AdOverlay>();
  overlay.service = &ads;

  // The banner, bottom centre, at the network's standard full size. A test banner takes
  // no touches: the HUD's bottom row reaches under it. It is made first, so it draws
  // under the full-screen ad, which covers the whole screen as a real one does.
  const glm::vec2 bannerSize{static_cast<float>(kBannerWidth), static_cast<float>(kBannerHeight)};
  engine::RectTransform& strip = MakeRect(scene, "Banner", root, kBottom, {0.0f, 0.0f}, bannerSize, {0.5f, 0.0f});
  AddImage(strip, "banner", kBannerFace).raycastTarget = false;
  overlay.bannerParts.push_back(&strip.gameObject());
  overlay.bannerParts.push_back(
      &MakeText(scene, "BannerText", root, kBottom, {0.0f, 30.0f}, {440.0f, 40.0f}, "Test banner", 24.0f, kInk)
           .gameObject());

  // The full-screen test ad, on a group that fills the screen. Its backdrop takes every
  // touch, so the game underneath is out of reach while it shows, as under a real one.
  engine::RectTransform& group = MakeRect(scene, "TestAd", root, kStretch, {0.0f, 0.0f}, {0.0f, 0.0f});
  engine::Transform& t = group.transform();
  std::vector<engine::GameObject*>& parts = overlay.fullScreenParts;
  // Past the screen's edges, so its rounded corners leave no gap at the screen's corners.
  engine::RectTransform& backdrop = MakeRect(scene, "Backdrop", t, kStretch, {0.0f, 0.0f}, {600.0f, 600.0f});
  AddImage(backdrop, "panel", kBackdrop);
  parts.push_back(&backdrop.gameObject());
  parts.push_back(
      &MakeText(scene, "Title", t, kCentre, {0.0f, 330.0f}, {480.0f, 70.0f}, "Test ad", 48.0f, kWhite).gameObject());
  overlay.formatLabel = &MakeText(scene, "Format", t, kCentre, {0.0f, 270.0f}, {480.0f, 40.0f}, "", 26.0f, kWhite);
  parts.push_back(&overlay.formatLabel->gameObject());

  engine::RectTransform& area = MakeRect(scene, "AdArea", t, kCentre, {0.0f, -10.0f}, {420.0f, 420.0f});
  engine::Image& areaFace = AddImage(area, "test_ad", kAdFace);
  overlay.adArea = &area.gameObject().AddComponent<engine::Button>();
  overlay.adArea->image = &areaFace;
  overlay.adArea->onClick.Add(&overlay, [&ads] { ads.Click(); });
  parts.push_back(&area.gameObject());
  parts.push_back(
      &MakeText(scene, "AdText", t, kCentre, {0.0f, -10.0f}, {380.0f, 120.0f}, "Your game here!\nTap to learn more",
                28.0f, kInk)
           .gameObject());

  engine::RectTransform& close = MakeRect(scene, "Close", t, kTopRight, {-44.0f, -44.0f}, {64.0f, 64.0f});
  engine::Image& closeFace = AddImage(close, "close", kClose);
  overlay.closeButton = &close.gameObject().AddComponent<engine::Button>();
  overlay.closeButton->image = &closeFace;
  overlay.closeButton->onClick.Add(&overlay, [&ads] { ads.Close(); });
  parts.push_back(&close.gameObject());
  parts.push_back(&MakeText(scene, "CloseText", t, kTopRight, {-44.0f, -44.0f}, {64.0f, 64.0f}, "X", 34.0f, kWhite)
                       .gameObject());

  AdOverlay::Show(overlay.fullScreenParts, false);
  AdOverlay::Show(overlay.bannerParts, false);
  return overlay;
}
