#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/standin_process.h"

namespace zv::integration {

/// The JSON body of `reply`, or a discarded value when it is none.
inline nlohmann::json jsonOf(const HttpReply& reply) {
  return nlohmann::json::parse(reply.body, nullptr, false);
}

/// One stand-in for a whole suite, put back to its start-up state before every test. A suite
/// that needs start-up options starts its own:
///   static void SetUpTestSuite() { startStandin({"--login-confirm-after", "0"}); }
/// A fixture that overrides SetUp calls StandinSuite::SetUp() first.
class StandinSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { startStandin(); }
  static void TearDownTestSuite() { standin_.reset(); }
  static void startStandin(const std::vector<std::string>& args = {}) {
    standin_ = std::make_unique<StandinProcess>(args);
  }

  void SetUp() override {
    ASSERT_TRUE(standin_->started()) << standin_->error();
    ASSERT_TRUE(standin_->reset());
  }

  static StandinProcess& standin() { return *standin_; }
  /// The JSON answer of a service call with the default credentials; fails the test unless
  /// it came back as HTTP 200 with a JSON body.
  static nlohmann::json call(const std::string& endpoint, const FormFields& fields = {},
                             const std::string& language = "zh") {
    const HttpReply reply = standin_->callService(endpoint, fields, kAppId, kAppSecret, language);
    EXPECT_EQ(reply.status, 200) << endpoint << ": " << reply.error << reply.body;
    nlohmann::json answer = jsonOf(reply);
    EXPECT_FALSE(answer.is_discarded()) << endpoint << ": " << reply.body;
    return answer;
  }

  static inline std::unique_ptr<StandinProcess> standin_;
};

}  // namespace zv::integration
