/*
 * Logs an activation for each component that wakes with a sink, and runs the initialisation first
 * if the process-wide flag is not yet set.
 */
#include "services/FacbookSDKManager.h"

#include <vector>

#include "engine/scene/Time.h"

namespace {

bool sdkInitialized = false;

}  // namespace

bool FacbookSDKManager::IsInitialized() { return sdkInitialized; }

// The local service never covers the game, so the hide callback is never called.
void FacbookSDKManager::Init(const std::function<void()>& onInitComplete, const std::function<void(bool)>& /*onHideUnity*/) {
  // Set before the callback runs: InitCallback tests this flag and would report nothing if it were
  // still false.
  sdkInitialized = true;
  if (onInitComplete) onInitComplete();
}

void FacbookSDKManager::Awake() {
  if (IsInitialized()) {
    ActivateApp();
    return;
  }
  Init([this] { InitCallback(); }, [this](bool isGameShown) { OnHideUnity(isGameShown); });
}

void FacbookSDKManager::InitCallback() {
  if (IsInitialized()) ActivateApp();
}

void FacbookSDKManager::OnHideUnity(bool isGameShown) { engine::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f); }

void FacbookSDKManager::ActivateApp() {
  if (sink != nullptr) sink->Log("facebook", "activate_app", {});
}
