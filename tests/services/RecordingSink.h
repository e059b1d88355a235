/*
 * Stores each event in arrival order and turns it into a one-line text, so a test can compare a
 * whole log with a list of strings. Clear sets a new starting point between steps.
 */
#pragma once
// An analytics back-end that keeps every event it is given, for tests of the wrappers.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/AnalyticsSink.h"

class RecordingSink : public engine::AnalyticsSink {
 public:
  struct Event {
    std::string service;
    std::string name;
    std::vector<engine::AnalyticsParam> params;

    // "service:name", with "key=value" for each parameter after it.
    std::string Text() const {
      std::string text = service + ":" + name;
      for (const engine::AnalyticsParam& p : params) {
        text += " " + p.name + "=";
        // A value is either an integer or a string; std::get would throw on a third kind.
        if (const auto* n = std::get_if<std::int64_t>(&p.value))
          text += std::to_string(*n);
        else
          text += std::get<std::string>(p.value);
      }
      return text;
    }
  };

  void Log(std::string_view service, std::string_view name, const std::vector<engine::AnalyticsParam>& params) override {
    // The views are copied into strings, so the caller's text may go away after the call.
    events.push_back(Event{std::string(service), std::string(name), params});
  }
  // Counts since the last Clear.
  std::int64_t EventCount() const override { return static_cast<std::int64_t>(events.size()); }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Event& e : events) texts.push_back(e.Text());
    return texts;
  }
  void Clear() { events.clear(); }

  std::vector<Event> events;
};
