#pragma once
// The local ad network with no delays: every answer is due at once, so a test decides
// the order of events by its frames alone.
#include "engine/platform/LocalAdService.h"

namespace testing_support {

inline engine::LocalAdService::Options InstantAds(
    engine::LocalAdService::Mode mode = engine::LocalAdService::Mode::Fill) {
  engine::LocalAdService::Options options;
  options.mode = mode;
  options.initializeSeconds = 0.0;
  options.fillSeconds = 0.0;
  options.failSeconds = 0.0;
  options.slowSeconds = 0.0;
  return options;
}

}  // namespace testing_support
