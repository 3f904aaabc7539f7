#include "zo/audio/sound_device_router.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zo::audio {
namespace {

using C = SoundDeviceClient;

// Endpoints that log their calls into one shared journal, with scripted answers.
class RouterTest : public ::testing::Test {
 protected:
  struct Client {
    bool released = false;  // what isReleased answers
    bool acquires = true;   // what acquire answers
  };

  void BindClient(C client, bool withIsReleased = true) {
    const std::string n = std::to_string(static_cast<int>(client));
    Client& state = clients_[static_cast<int>(client)];
    SoundDeviceEndpoint endpoint;
    endpoint.release = [this, n] { log_.push_back("release" + n); };
    if (withIsReleased) endpoint.isReleased = [&state] { return state.released; };
    endpoint.acquire = [this, n, &state] {
      log_.push_back("acquire" + n);
      return state.acquires;
    };
    endpoint.onReleased = [this, n] { log_.push_back("onReleased" + n); };
    router_.Bind(client, std::move(endpoint));
  }

  std::function<void(bool)> Callback(const std::string& name) {
    return [this, name](bool granted) { log_.push_back(name + (granted ? "=true" : "=false")); };
  }

  SoundDeviceRouter router_;
  Client clients_[4];
  std::vector<std::string> log_;
};

TEST_F(RouterTest, GrantsAtOnceWithoutOwner) {
  BindClient(C::One);
  router_.Request(C::One, Callback("a"));
  EXPECT_EQ(log_, (std::vector<std::string>{"acquire1", "a=true"}));
  EXPECT_EQ(router_.Owner(), C::One);
  EXPECT_FALSE(router_.Pending());

  log_.clear();
  router_.Request(C::One, Callback("b"));
  EXPECT_EQ(log_, (std::vector<std::string>{"b=true"})) << "the owner asking again touches no endpoint";
}

TEST_F(RouterTest, WaitsForTheOwnerToLetGo) {
  BindClient(C::One);
  BindClient(C::Three);
  router_.Request(C::One, nullptr);
  log_.clear();

  router_.Request(C::Three, Callback("c"));
  EXPECT_EQ(log_, (std::vector<std::string>{"release1"}));
  router_.Tick();
  router_.Tick();
  EXPECT_EQ(log_.size(), 1u) << "client 1 has not let go yet";
  clients_[1].released = true;
  router_.Tick();
  EXPECT_EQ(log_, (std::vector<std::string>{"release1", "onReleased1", "acquire3", "c=true"}));
  EXPECT_EQ(router_.Owner(), C::Three);
}

TEST_F(RouterTest, AnEndpointWithoutIsReleasedLetsGoOnTheNextTick) {
  BindClient(C::One, /*withIsReleased=*/false);
  BindClient(C::Two);
  router_.Request(C::One, nullptr);
  router_.Request(C::Two, Callback("t"));
  EXPECT_TRUE(router_.Pending());
  router_.Tick();
  EXPECT_EQ(router_.Owner(), C::Two);
  EXPECT_EQ(log_.back(), "t=true");
}

TEST_F(RouterTest, RefusalsAndSupersededRequests) {
  BindClient(C::One);
  BindClient(C::Two);
  BindClient(C::Three);
  router_.Request(C::One, nullptr);
  log_.clear();

  router_.Request(C::Two, Callback("first"));
  router_.Request(C::Three, Callback("second"));
  EXPECT_EQ(log_, (std::vector<std::string>{"release1", "first=false", "release1"}));

  clients_[3].acquires = false;
  clients_[1].released = true;
  router_.Tick();
  EXPECT_EQ(log_.back(), "second=false");
  EXPECT_EQ(router_.Owner(), C::None) << "a refused acquire leaves the device without owner";

  router_.Request(static_cast<C>(7), Callback("unknown"));
  EXPECT_EQ(log_.back(), "unknown=false");
  EXPECT_EQ(router_.Endpoint(static_cast<C>(7)), nullptr);
  EXPECT_EQ(router_.Endpoint(C::None), nullptr);
}

TEST_F(RouterTest, RequestingNobodyReleasesTheOwner) {
  BindClient(C::One);
  router_.Request(C::One, nullptr);
  clients_[1].released = true;
  router_.Request(C::None, Callback("n"));
  router_.Tick();
  EXPECT_EQ(log_.back(), "n=true");
  EXPECT_EQ(router_.Owner(), C::None);
}

// The owner was already asked to let go by a request that is then replaced by
// one for the owner itself. That is not an immediate grant: the owner may have
// stopped already, so it goes through release and acquire like anyone else.
TEST_F(RouterTest, AReplacedRequestNamingTheOwnerIsGrantedOnlyAfterReacquiring) {
  BindClient(C::One);
  BindClient(C::Three);
  router_.Request(C::One, nullptr);
  log_.clear();

  router_.Request(C::Three, Callback("three"));
  router_.Request(C::One, Callback("back"));
  EXPECT_EQ(log_, (std::vector<std::string>{"release1", "three=false", "release1"}));
  EXPECT_TRUE(router_.Pending());

  clients_[1].released = true;
  router_.Tick();
  EXPECT_EQ(log_, (std::vector<std::string>{"release1", "three=false", "release1", "onReleased1", "acquire1",
                                            "back=true"}));
  EXPECT_EQ(router_.Owner(), C::One);
}

TEST_F(RouterTest, TheCallbackMayRequestAgain) {
  BindClient(C::One);
  BindClient(C::Two);
  router_.Request(C::One, [this](bool) { router_.Request(C::Two, Callback("again")); });
  EXPECT_EQ(router_.Owner(), C::One);
  clients_[1].released = true;
  router_.Tick();
  EXPECT_EQ(router_.Owner(), C::Two);
  EXPECT_EQ(log_.back(), "again=true");
}

TEST(SoundDeviceRouter, DestructionCallsNothing) {
  bool called = false;
  {
    SoundDeviceRouter router;
    SoundDeviceEndpoint endpoint;
    endpoint.release = [&] { called = true; };
    endpoint.isReleased = [] { return false; };
    router.Bind(C::One, std::move(endpoint));
    router.Request(C::One, nullptr);
    called = false;
    router.Request(C::Two, [&](bool) { called = true; });
    called = false;
  }
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace zo::audio
