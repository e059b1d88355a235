#pragma once
// Configuration of the pin template: where a pin stands beside the road and the size of
// the trigger a ball must touch.
#include <tuple>

#include "engine/store/JsonField.h"

struct PinTemplateConfig {
  float sideOffset = 0.5f;      // from the road's centre line, to the pin's right
  float triggerRadius = 0.3f;
  float triggerHeight = 1.4f;
  float labelHeight = 1.1f;     // where its money label appears, above the road
  bool startsBackward = true;   // the template's own direction; bought pins alternate

  static constexpr auto kJsonFields = std::tuple{
      engine::JsonField{"sideOffset", &PinTemplateConfig::sideOffset},
      engine::JsonField{"triggerRadius", &PinTemplateConfig::triggerRadius},
      engine::JsonField{"triggerHeight", &PinTemplateConfig::triggerHeight},
      engine::JsonField{"labelHeight", &PinTemplateConfig::labelHeight},
      engine::JsonField{"startsBackward", &PinTemplateConfig::startsBackward},
  };
};
