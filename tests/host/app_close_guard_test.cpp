/*
 * Drives CloseGuard through scripted steps, with callbacks that append to a log, and compares that
 * log and each request's result with the expected sequence. A second test checks how
 * read_close_answer reads the page's answer and rejects malformed ones with exact messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/close_guard.h"
#include "app/dispatch.h"

namespace plumeta::app {
namespace {

// One scenario: the steps that happen in order, and what the guard does.
// Steps: "request" (close button), "yes"/"no" (the page's answer), "timeout",
// "gone" (web process ended), "loaded" (a new page). The log records "ask",
// "wait", "stop", "close", and for each request "may-close" or "held".
struct Scenario {
  std::string name;
  bool listening;
  std::vector<std::string> steps;
  std::vector<std::string> log;
};

class CloseGuardScenarios : public ::testing::TestWithParam<Scenario> {};

TEST_P(CloseGuardScenarios, FollowsTheSteps) {
  const auto& scenario = GetParam();
  std::vector<std::string> log;
  CloseGuard guard({
      .ask =
          [&] {
            log.push_back("ask");
            // The scenario's flag says whether the page listens; when it does not, the guard lets
            // the window close at once.
            return scenario.listening;
          },
      .close = [&] { log.push_back("close"); },
      .start_wait =
          [&](unsigned ms) {
            // Every wait must be started with kCloseAnswerWaitMs.
            EXPECT_EQ(ms, kCloseAnswerWaitMs);
            log.push_back("wait");
          },
      .stop_wait = [&] { log.push_back("stop"); },
  });
  for (const auto& step : scenario.steps) {
    // The result of on_close_requested is logged, true as "may-close", so the log shows whether
    // the window could close at that moment.
    if (step == "request") log.push_back(guard.on_close_requested() ? "may-close" : "held");
    else if (step == "yes") guard.on_answer(true);
    else if (step == "no") guard.on_answer(false);
    else if (step == "timeout") guard.on_timeout();
    else if (step == "gone") guard.on_page_gone();
    else if (step == "loaded") guard.on_page_loaded();
    else FAIL() << "unknown step " << step;
  }
  EXPECT_EQ(log, scenario.log);
}

// Among these scenarios, a second request while waiting asks again but starts no new wait. A page
// that has gone lets the next request close without asking. After a close, any further request may
// close and answers are ignored.
INSTANTIATE_TEST_SUITE_P(
    CloseGuard, CloseGuardScenarios,
    ::testing::Values(
        Scenario{"NobodyListensClosesAtOnce", false, {"request"}, {"ask", "may-close"}},
        Scenario{"PageSaysCloseAtOnce", true, {"request", "yes"}, {"ask", "wait", "held", "stop", "close"}},
        Scenario{"PageKeepsThenUserCloses",
                 true,
                 {"request", "no", "timeout", "yes"},
                 {"ask", "wait", "held", "stop", "close"}},
        Scenario{"PageKeepsAndUserCancels", true, {"request", "no", "timeout"}, {"ask", "wait", "held", "stop"}},
        Scenario{"NoAnswerInTimeCloses", true, {"request", "timeout"}, {"ask", "wait", "held", "close"}},
        Scenario{"AskedAgainAfterKeeping",
                 true,
                 {"request", "no", "request", "timeout"},
                 {"ask", "wait", "held", "stop", "ask", "wait", "held", "close"}},
        Scenario{"RepeatedRequestKeepsTheFirstDeadline",
                 true,
                 {"request", "request", "timeout"},
                 {"ask", "wait", "held", "ask", "held", "close"}},
        Scenario{"WebProcessGoneWhileWaitingCloses", true, {"request", "gone"}, {"ask", "wait", "held", "stop", "close"}},
        Scenario{"WebProcessGoneBeforeRequestClosesAtOnce", true, {"gone", "request"}, {"may-close"}},
        Scenario{"WebProcessGoneWhileUserIsAskedClosesOnTheNextRequest",
                 true,
                 {"request", "no", "gone", "request"},
                 {"ask", "wait", "held", "stop", "may-close"}},
        Scenario{"NewPageAnswersAgain", true, {"gone", "loaded", "request", "yes"}, {"ask", "wait", "held", "stop", "close"}},
        Scenario{"AnswerWithoutRequestIsIgnored", true, {"yes", "no", "timeout"}, {}},
        Scenario{"KeptAnswerOfAnOldPageIsForgotten", true, {"request", "no", "loaded", "yes"}, {"ask", "wait", "held", "stop"}},
        Scenario{"ClosingIsFinal", true, {"request", "yes", "request", "yes"}, {"ask", "wait", "held", "stop", "close", "may-close"}}),
    [](const auto& info) { return info.param.name; });

TEST(CloseAnswer, ReadsTheBooleanOrFailsInTheBridgesWords) {
  // Members other than "close" are ignored.
  EXPECT_TRUE(read_close_answer({{"close", true}}));
  EXPECT_FALSE(read_close_answer({{"close", false}, {"extra", 1}}));
  struct Bad {
    nlohmann::json args;
    std::string message;
  };
  const std::vector<Bad> bad = {
      {nlohmann::json::object(), "command window:close_answer missing required key close"},
      {{{"close", "true"}}, "invalid args `close` for command `window:close_answer`: invalid type: string, expected a boolean"},
      {{{"close", nullptr}}, "invalid args `close` for command `window:close_answer`: invalid type: null, expected a boolean"},
  };
  // Each bad case must throw ServiceError with the exact message; a normal return is reported with
  // the arguments.
  for (const auto& [args, message] : bad) {
    try {
      read_close_answer(args);
      ADD_FAILURE() << args.dump();
    } catch (const ServiceError& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
}

}  // namespace
}  // namespace plumeta::app
