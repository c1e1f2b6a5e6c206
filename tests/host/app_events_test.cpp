/*
 * Checks EventHub, which turns an emitted event into script text passed to the runner given to
 * set_runner. emit returns true only when a runner and a listener for that name both exist,
 * unlisten succeeds once per id, and reset leaves no listeners.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/events.h"

namespace plumeta::app {
namespace {

class Events : public ::testing::Test {
 protected:
  void SetUp() override {
    // The runner records scripts instead of running them, so their exact text can be compared.
    hub_.set_runner([this](const std::string& script) { scripts_.push_back(script); });
  }
  EventHub hub_;
  std::vector<std::string> scripts_;
};

TEST_F(Events, DeliveredOnlyWhileSomeoneListens) {
  EXPECT_FALSE(hub_.emit("plumeta://menu", "plumeta:save"));
  auto id = hub_.listen("plumeta://menu");
  EXPECT_FALSE(hub_.emit("plumeta://other", 1));
  EXPECT_TRUE(hub_.emit("plumeta://menu", "plumeta:save"));
  EXPECT_TRUE(hub_.unlisten(id));
  EXPECT_FALSE(hub_.unlisten(id));
  EXPECT_FALSE(hub_.emit("plumeta://menu", "plumeta:save"));
  ASSERT_EQ(scripts_.size(), 1u);
  EXPECT_EQ(scripts_[0],
            "window.__PLUMETA_EVENTS__&&window.__PLUMETA_EVENTS__.dispatch(\"plumeta://menu\",\"plumeta:save\");");
}

TEST_F(Events, ANewPageStartsWithoutListeners) {
  hub_.listen("plumeta://menu");
  hub_.reset();
  EXPECT_FALSE(hub_.emit("plumeta://menu", "plumeta:new"));
}

TEST_F(Events, PayloadCannotBreakOutOfTheScript) {
  hub_.listen("x");
  // The quote, U+2028 and ñ must come out escaped so the payload stays inside its string literal.
  hub_.emit("x", "\");alert(1);//\u2028ñ</script>");
  ASSERT_EQ(scripts_.size(), 1u);
  EXPECT_EQ(scripts_[0],
            "window.__PLUMETA_EVENTS__&&window.__PLUMETA_EVENTS__.dispatch(\"x\","
            "\"\\\");alert(1);//\\u2028\\u00f1</script>\");");
}

TEST(EventsWithoutPage, NothingToDeliverTo) {
  EventHub hub;
  hub.listen("plumeta://menu");
  EXPECT_FALSE(hub.emit("plumeta://menu", "plumeta:save"));
}

}  // namespace
}  // namespace plumeta::app
