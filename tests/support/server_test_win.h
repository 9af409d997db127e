// A GoogleTest fixture with one test server for the whole suite (its
// certificate trusted in the build's Wine prefix) and the server's routes
// and request log cleared before each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "support/test_server_win.h"

namespace yz::test {

class ServerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<TestServer>();
    ASSERT_TRUE(TestServer::TrustTestCertificate());
  }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override {
    ASSERT_TRUE(server_->Started());
    ASSERT_TRUE(server_->Reset());
  }

  static TestServer& server() { return *server_; }
  static std::string Url(std::string_view path) { return server_->BaseUrl() + std::string(path); }
  static RecordedRequest LastRequest() {
    const auto requests = server_->Requests();
    return requests.empty() ? RecordedRequest{} : requests.back();
  }

 private:
  inline static std::unique_ptr<TestServer> server_;
};

}  // namespace yz::test
