// What 透明标签_用时 and its tool tip say for each outcome of an OCR run.
#include "ocr/ocr_outcome_text.h"

#include <gtest/gtest.h>

#include <string>

namespace yz {
namespace {

TEST(OcrOutcomeTextTest, LabelAndDetailOfEachOutcome) {
  struct Case {
    OcrOutcome outcome;
    std::string label, detail;
  } cases[] = {
      {{.failure = OcrFailure::kNone, .searchText = "问题", .seconds = 2}, "用时:2秒", ""},
      {{.failure = OcrFailure::kNone, .seconds = 0}, "用时:0秒", ""},
      {{.failure = OcrFailure::kCaptureFailed, .detail = "0x0"}, "截图失败", "截图失败，请在截图配置中重新选取范围（0x0）"},
      {{.failure = OcrFailure::kPictureTooLarge, .detail = "5000x10"}, "截图过大",
       "截图过大：边长不能超过4096像素（5000x10）"},
      {{.failure = OcrFailure::kPictureTooSmall, .detail = "10x10"}, "截图过小", "截图过小：边长至少15像素（10x10）"},
      {{.failure = OcrFailure::kNetworkFailed, .detail = "703 创建WinHttp连接失败! 12029"}, "网络不通",
       "连不上识别服务，请检查网络（703 创建WinHttp连接失败! 12029）"},
      {{.failure = OcrFailure::kNoAnswer, .detail = "712 服务器未响应!"}, "服务无响应", "识别服务没有回应（712 服务器未响应!）"},
      {{.failure = OcrFailure::kTimedOut}, "识别超时", "识别服务没有按时回应"},
      {{.failure = OcrFailure::kKeysRefused, .detail = "invalid_client"}, "密钥被拒",
       "识别服务不接受密钥，请检查API_KEY和SECRET_KEY（invalid_client）"},
      {{.failure = OcrFailure::kNoToken, .detail = "200 OK"}, "未取得令牌", "识别服务没有给出令牌（200 OK）"},
      {{.failure = OcrFailure::kBadReply, .detail = "HTTP 502"}, "回复无效", "识别服务的回复无法读取（HTTP 502）"},
      {{.failure = OcrFailure::kServiceError, .errorCode = 17, .detail = "Open api daily request limit reached"},
       "错误17", "识别服务返回错误17：Open api daily request limit reached"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OcrOutcomeLabel(c.outcome), c.label) << "detail: " << c.outcome.detail;
    EXPECT_EQ(OcrOutcomeDetail(c.outcome), c.detail) << "label: " << c.label;
  }
}

}  // namespace
}  // namespace yz
