#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/standin_process.h"

namespace zv::integration {

/// The JSON body of `reply`, or a discarded value when it is none.
inline nlohmann::json jsonOf(const HttpReply& reply) {
  return nlohmann::json::parse(reply.body, nullptr, false);
}

/// A time given as a number or as a text holding one.
inline double timeOf(const nlohmann::json& value) {
  return value.is_string() ? std::stod(value.get<std::string>()) : value.get<double>();
}

/// One stand-in for a whole suite, put back to its start-up state before every test.
class StandinSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { standin_ = new StandinProcess(); }
  static void TearDownTestSuite() {
    delete standin_;
    standin_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(standin_->started()) << standin_->error();
    ASSERT_TRUE(standin_->reset());
  }

  StandinProcess& standin() { return *standin_; }
  /// The JSON answer of a service call with the default credentials; fails the test unless
  /// it came back as HTTP 200 with a JSON body.
  nlohmann::json call(const std::string& endpoint, const FormFields& fields = {},
                      const std::string& language = "zh") {
    const HttpReply reply =
        standin_->callService(endpoint, fields, "zv_app", "zv_secret_dev", language);
    EXPECT_EQ(reply.status, 200) << endpoint << ": " << reply.error << reply.body;
    nlohmann::json answer = jsonOf(reply);
    EXPECT_FALSE(answer.is_discarded()) << endpoint << ": " << reply.body;
    return answer;
  }

  static inline StandinProcess* standin_ = nullptr;
};

}  // namespace zv::integration
