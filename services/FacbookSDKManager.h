#pragma once
// Reports the app's activation to the analytics back-end as the "facebook" service
// ("activate_app"), once the Facebook service is up. The service is process-wide, as
// the real SDK is: a second scene finds it initialised and reports at once.
#include <functional>

#include "engine/platform/AnalyticsSink.h"
#include "engine/scene/Component.h"

class FacbookSDKManager : public engine::Component {
 public:
  // Wired by the scene set-up.
  engine::AnalyticsSink* sink = nullptr;

  void Awake() override;

  // Initialisation finished: report the activation if the service is now up.
  void InitCallback();
  // The service covers the game (its login or share screens): the game pauses under it.
  void OnHideUnity(bool isGameShown);

  // The local stand-in of the service: initialisation completes at once.
  static bool IsInitialized();
  static void Init(const std::function<void()>& onInitComplete, const std::function<void(bool)>& onHideUnity);

 private:
  void ActivateApp();
};
