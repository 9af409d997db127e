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
      {{.failure = OcrFailure::kNone, .searchText = "问题", .totalMs = 2000}, "用时:2.0秒", "云端识别"},
      {{.failure = OcrFailure::kNone, .searchText = "A", .totalMs = 300}, "用时:0.3秒", "云端识别"},
      // A rectangle that shows no question reads as nothing: no time as if it had worked.
      {{.failure = OcrFailure::kNone, .searchText = "", .totalMs = 1000}, "未识别到文字",
       "云端识别：截图中没有识别出文字，请在截图配置中点测试截图，看范围是否框住了题目"},
      {{.failure = OcrFailure::kNone, .searchText = " \r\n", .reader = OcrReader::kLocal}, "未识别到文字",
       "本地识别：截图中没有识别出文字，请在截图配置中点测试截图，看范围是否框住了题目"},
      {{.failure = OcrFailure::kCaptureFailed, .detail = "0×0"}, "截图失败", "截图失败，请在截图配置中重新选取范围（0×0）"},
      {{.failure = OcrFailure::kPictureTooLarge, .detail = "5000×10"}, "截图过大",
       "截图过大：边长不能超过4096像素（5000×10）"},
      {{.failure = OcrFailure::kPictureTooSmall, .detail = "10×10"}, "截图过小", "截图过小：边长至少15像素（10×10）"},
      {{.failure = OcrFailure::kNetworkFailed, .detail = "703 创建网络连接失败! 12029"}, "网络不通",
       "连不上识别服务，请检查网络（703 创建网络连接失败! 12029）"},
      {{.failure = OcrFailure::kNoAnswer, .detail = "712 服务器未响应!"}, "服务无响应", "识别服务没有回应（712 服务器未响应!）"},
      {{.failure = OcrFailure::kTimedOut}, "识别超时", "识别服务没有按时回应"},
      {{.failure = OcrFailure::kKeysRefused, .detail = "invalid_client"}, "密钥被拒",
       "识别服务不接受密钥，请检查API_KEY和SECRET_KEY（invalid_client）"},
      {{.failure = OcrFailure::kNoToken, .detail = "状态码200"}, "未取得令牌", "识别服务没有给出令牌（状态码200）"},
      {{.failure = OcrFailure::kBadReply, .detail = "状态码502"}, "回复无效", "识别服务的回复无法读取（状态码502）"},
      // The service's common codes by name, the number and its words kept in the tip.
      {{.failure = OcrFailure::kServiceError, .errorCode = 17, .detail = "Open api daily request limit reached"},
       "今日次数已用完", "识别服务返回错误17：今天的免费识别次数已用完，明天再试（Open api daily request limit reached）"},
      {{.failure = OcrFailure::kServiceError, .errorCode = 18, .detail = "Open api qps request limit reached"},
       "请求过快", "识别服务返回错误18：请求过快，超过了每秒的次数限制，稍等再试（Open api qps request limit reached）"},
      {{.failure = OcrFailure::kServiceError, .errorCode = 19, .detail = "Open api total request limit reached"},
       "总次数已用完", "识别服务返回错误19：识别次数的总额度已用完（Open api total request limit reached）"},
      {{.failure = OcrFailure::kServiceError, .errorCode = 110, .detail = "Access token invalid or no longer valid"},
       "令牌失效",
       "识别服务返回错误110：访问令牌无效，再试一次；仍不行请检查API_KEY和SECRET_KEY（Access token invalid or no "
       "longer valid）"},
      {{.failure = OcrFailure::kServiceError, .errorCode = 111, .detail = "Access token expired"}, "令牌失效",
       "识别服务返回错误111：访问令牌已过期，再试一次（Access token expired）"},
      {{.failure = OcrFailure::kServiceError, .errorCode = 216201, .detail = "image format error"}, "图片格式不符",
       "识别服务返回错误216201：图片格式或大小不符，请重新选取截图范围（image format error）"},
      {{.failure = OcrFailure::kServiceError, .errorCode = 216202, .detail = "image size error"}, "图片大小不符",
       "识别服务返回错误216202：图片格式或大小不符，请重新选取截图范围（image size error）"},
      {{.failure = OcrFailure::kServiceError, .errorCode = 282000, .detail = "internal error"}, "服务内部错误",
       "识别服务返回错误282000：识别服务内部错误，稍后再试（internal error）"},
      // Any other code keeps its number on the label.
      {{.failure = OcrFailure::kServiceError, .errorCode = 216630, .detail = "recognize error"}, "错误216630",
       "识别服务返回错误216630：recognize error"},
      {{.failure = OcrFailure::kLocalEngineFailed, .detail = "识别模型无法载入", .reader = OcrReader::kLocal},
       "本地识别不可用", "本地识别引擎未能启动（识别模型无法载入）"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OcrOutcomeLabel(c.outcome), c.label) << "detail: " << c.outcome.detail;
    EXPECT_EQ(OcrOutcomeDetail(c.outcome), c.detail) << "label: " << c.label;
  }
}

// 用时 in tenths of a second under ten seconds, whole seconds from ten on,
// each rounded to the nearest, and never 0.0 for a run that took any time.
TEST(OcrOutcomeTextTest, ElapsedLabelInTenthsUnderTenSeconds) {
  const struct Case {
    double milliseconds;
    const char* label;
  } cases[] = {
      {0, "用时:0.1秒"},       {40, "用时:0.1秒"},     {149, "用时:0.1秒"},   {150, "用时:0.2秒"},
      {320, "用时:0.3秒"},     {999, "用时:1.0秒"},    {2040, "用时:2.0秒"},  {9949, "用时:9.9秒"},
      {9950, "用时:10秒"},     {10499, "用时:10秒"},   {12345, "用时:12秒"},  {119600, "用时:120秒"},
  };
  for (const Case& c : cases) EXPECT_EQ(ElapsedLabel(c.milliseconds), c.label) << c.milliseconds << " ms";
}

// The tool tip says which engine read the picture; when 自动 turned to the
// service, both, and why; a failure of the service after that keeps its reason.
TEST(OcrOutcomeTextTest, TheToolTipNamesTheEngine) {
  struct Case {
    const char* what;
    OcrOutcome outcome;
    std::string label, detail;
  } cases[] = {
      {"local", {.searchText = "A", .reader = OcrReader::kLocal, .totalMs = 80}, "用时:0.1秒", "本地识别"},
      {"cloud", {.searchText = "A", .reader = OcrReader::kCloud, .totalMs = 1200}, "用时:1.2秒", "云端识别"},
      {"local, then the cloud",
       {.searchText = "A", .reader = OcrReader::kCloudAfterLocalMissed, .totalMs = 1200},
       "用时:1.2秒",
       "本地识别的文字在题库中没有找到，改由云端识别"},
      {"no local engine, the cloud",
       {.searchText = "A",
        .reader = OcrReader::kCloudAfterLocalFailed,
        .localFailure = "识别模型无法载入",
        .totalMs = 1200},
       "用时:1.2秒",
       "本地识别引擎未能启动（识别模型无法载入），改由云端识别"},
      {"local, then the cloud failed",
       {.failure = OcrFailure::kTimedOut, .reader = OcrReader::kCloudAfterLocalMissed}, "识别超时",
       "本地识别的文字在题库中没有找到，改由云端识别：识别服务没有按时回应"},
      {"local, then the cloud, neither read text", {.reader = OcrReader::kCloudAfterLocalMissed}, "未识别到文字",
       "本地识别的文字在题库中没有找到，改由云端识别："
       "截图中没有识别出文字，请在截图配置中点测试截图，看范围是否框住了题目"},
      {"local capture failed", {.failure = OcrFailure::kCaptureFailed, .detail = "0×9", .reader = OcrReader::kLocal},
       "截图失败", "截图失败，请在截图配置中重新选取范围（0×9）"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OcrOutcomeLabel(c.outcome), c.label) << c.what;
    EXPECT_EQ(OcrOutcomeDetail(c.outcome), c.detail) << c.what;
  }
}

}  // namespace
}  // namespace yz
