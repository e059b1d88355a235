#pragma once
// A bare scene with the local ad network answering at once and the analytics wrappers
// recording what the ad managers report. Frame() waits until every answer due now has
// been handed over, then runs one frame, so a test reads the same events every run.
#include <string>
#include <vector>

#include "engine/platform/LocalAdService.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "services/FireBaseAnalyticsManager.h"
#include "services/GameAnalyticsEvents.h"
#include "services/RecordingSink.h"
#include "support/InstantAds.h"

using testing_support::InstantAds;

struct AdTestNetwork {
  explicit AdTestNetwork(engine::LocalAdService::Options options = InstantAds())
      : queue(scene.AddService<engine::MainThreadQueue>()), ads(scene.AddService<engine::LocalAdService>(queue, options)) {
    firebase = &scene.CreateObject("Firebase").AddComponent<FireBaseAnalyticsManager>();
    firebase->sink = &sink;
    ga = &scene.CreateObject("GA").AddComponent<GameAnalyticsEvents>();
    ga->sink = &sink;
  }

  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) {
      ads.WaitIdle();
      scene.Tick(1.0 / 60.0);
    }
  }

  // Declared first: the recorder outlives the scene's components.
  RecordingSink sink;
  engine::Scene scene;
  engine::MainThreadQueue& queue;
  engine::LocalAdService& ads;
  FireBaseAnalyticsManager* firebase = nullptr;
  GameAnalyticsEvents* ga = nullptr;
};
