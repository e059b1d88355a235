#pragma once
// Whether the device can reach the network, as the game asks it once per frame. The
// answer comes from the network interfaces: reachable when an interface other than
// loopback is up and has an address; a mobile-data interface (rmnet, ccmni, wwan, ...)
// counts as carrier data, anything else as a local area network.
//
// Asking the system means a walk over every interface, too much for every frame, so the
// answer is kept for a second of real time.
#include <chrono>
#include <cstdint>
#include <optional>

namespace engine {

enum class NetworkReachability : std::uint8_t {
  NotReachable,
  ReachableViaCarrierData,
  ReachableViaLocalAreaNetwork,
};

class Network {
 public:
  NetworkReachability Reachability();
  bool IsReachable() { return Reachability() != NetworkReachability::NotReachable; }

  // The player's device is offline whatever the interfaces say (a command-line switch,
  // tests of the offline panel).
  void SetForcedOffline(bool offline) { forcedOffline_ = offline; }
  bool IsForcedOffline() const { return forcedOffline_; }
  // A fixed answer instead of the interfaces' (tests that must not depend on the machine).
  void SetOverride(std::optional<NetworkReachability> answer) { override_ = answer; }

  // What the interfaces say now, uncached.
  static NetworkReachability QueryInterfaces();

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kRefresh = std::chrono::seconds(1);

  bool forcedOffline_ = false;
  std::optional<NetworkReachability> override_;
  std::optional<NetworkReachability> cached_;
  Clock::time_point cachedAt_{};
};

}  // namespace engine
