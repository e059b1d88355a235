#pragma once
// A template is a builder function together with its configuration ("ball: speed 4,
// angle 6, ..."). Copying a template builds a fresh object under a parent; there is
// no generic deep clone of scene objects.
#include <functional>
#include <utility>

#include "engine/scene/Scene.h"

namespace engine {

template <class Result, class Config>
class Template {
 public:
  using Builder = std::function<Result&(Scene&, const Config&, Transform* parent)>;

  Template() = default;
  Template(Config templateConfig, Builder templateBuilder)
      : config(std::move(templateConfig)), builder(std::move(templateBuilder)) {}

  Config config{};
  Builder builder;

  explicit operator bool() const { return static_cast<bool>(builder); }

  // Builds a copy under parent; its components have run their creation callbacks.
  Result& Instantiate(Scene& scene, Transform* parent) const {
    Result& built = builder(scene, config, parent);
    scene.FlushAwake();
    return built;
  }
};

}  // namespace engine
