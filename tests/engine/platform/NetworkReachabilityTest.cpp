#include "engine/platform/NetworkReachability.h"

#include <gtest/gtest.h>

namespace {

using engine::NetworkReachability;

TEST(Network, ForcedOfflineWinsOverEverything) {
  engine::Network network;
  network.SetOverride(NetworkReachability::ReachableViaCarrierData);
  EXPECT_EQ(network.Reachability(), NetworkReachability::ReachableViaCarrierData);
  EXPECT_TRUE(network.IsReachable());
  network.SetForcedOffline(true);
  EXPECT_EQ(network.Reachability(), NetworkReachability::NotReachable);
  EXPECT_FALSE(network.IsReachable());
  network.SetForcedOffline(false);
  network.SetOverride(std::nullopt);
  // Whatever this machine has, the answer is the interfaces' (kept for a second).
  EXPECT_EQ(network.Reachability(), engine::Network::QueryInterfaces());
}

}  // namespace
