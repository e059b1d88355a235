#pragma once
// Base of components that register themselves as the one shared instance: the first one
// created wins, later ones stay unregistered. One slot is shared by every subclass.
#include "engine/scene/Component.h"

class SingletonMono : public engine::Component {
 public:
  static SingletonMono* Instance() { return singleton; }

  void Awake() override {
    if (singleton == nullptr) singleton = this;
  }
  ~SingletonMono() override {
    if (singleton == this) singleton = nullptr;
  }

 protected:
  static inline SingletonMono* singleton = nullptr;
};
