/*
 * Decides how the device is connected by asking three sources in order: the forced-offline switch,
 * then the override, then a cached result of the interface walk. The walk lets carrier data beat
 * no connection, and any other usable interface beat both. Without the interface list, the query
 * is a constant local-area answer.
 */
#include "engine/platform/NetworkReachability.h"

#if defined(__linux__) || defined(__APPLE__)
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#define PINSPIRAL_HAS_IFADDRS 1
#else
#define PINSPIRAL_HAS_IFADDRS 0
#endif

#include <string_view>

namespace engine {
namespace {

// Names the mobile modems of phones and laptops take.
bool IsCarrierInterface(std::string_view name) {
  constexpr std::string_view kPrefixes[] = {"rmnet", "rev_rmnet", "v4-rmnet", "ccmni", "wwan", "pdp"};
  for (std::string_view prefix : kPrefixes)
    if (name.starts_with(prefix)) return true;
  return false;
}

}  // namespace

NetworkReachability Network::QueryInterfaces() {
#if PINSPIRAL_HAS_IFADDRS
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
  NetworkReachability best = NetworkReachability::NotReachable;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_name == nullptr) continue;
    const int family = entry->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    const unsigned flags = entry->ifa_flags;
    if ((flags & IFF_UP) == 0 || (flags & IFF_LOOPBACK) != 0) continue;
    if ((flags & IFF_RUNNING) == 0) continue;
    // A local network wins over carrier data, as a phone prefers its Wi-Fi.
    if (!IsCarrierInterface(entry->ifa_name)) {
      best = NetworkReachability::ReachableViaLocalAreaNetwork;
      break;
    }
    // The loop goes on from here, since a later entry may still win: rmnet0 followed by wlan0
    // gives the local area network.
    best = NetworkReachability::ReachableViaCarrierData;
  }
  ::freeifaddrs(list);
  return best;
#else
  return NetworkReachability::ReachableViaLocalAreaNetwork;
#endif
}

NetworkReachability Network::Reachability() {
  if (forcedOffline_) return NetworkReachability::NotReachable;
  if (override_) return *override_;
  const Clock::time_point now = Clock::now();
  // An empty cache forces the first query; a failed one is kept for the same second as any other
  // answer.
  if (!cached_ || now - cachedAt_ >= kRefresh) {
    cached_ = QueryInterfaces();
    cachedAt_ = now;
  }
  return *cached_;
}

}  // namespace engine
