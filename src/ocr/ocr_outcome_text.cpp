#include "ocr/ocr_outcome_text.h"

namespace yz {

std::string OcrOutcomeLabel(const OcrOutcome& outcome) {
  switch (outcome.failure) {
    case OcrFailure::kNone: return "用时:" + std::to_string(outcome.seconds) + "秒";
    case OcrFailure::kCaptureFailed: return "截图失败";
    case OcrFailure::kPictureTooLarge: return "截图过大";
    case OcrFailure::kPictureTooSmall: return "截图过小";
    case OcrFailure::kNetworkFailed: return "网络不通";
    case OcrFailure::kNoAnswer: return "服务无响应";
    case OcrFailure::kTimedOut: return "识别超时";
    case OcrFailure::kKeysRefused: return "密钥被拒";
    case OcrFailure::kNoToken: return "未取得令牌";
    case OcrFailure::kBadReply: return "回复无效";
    case OcrFailure::kServiceError: return "错误" + std::to_string(outcome.errorCode.value_or(0));
  }
  return {};
}

std::string OcrOutcomeDetail(const OcrOutcome& outcome) {
  const std::string& d = outcome.detail;
  switch (outcome.failure) {
    case OcrFailure::kNone: return {};
    case OcrFailure::kCaptureFailed: return "截图失败，请在截图配置中重新选取范围（" + d + "）";
    case OcrFailure::kPictureTooLarge: return "截图过大：边长不能超过4096像素（" + d + "）";
    case OcrFailure::kPictureTooSmall: return "截图过小：边长至少15像素（" + d + "）";
    case OcrFailure::kNetworkFailed: return "连不上识别服务，请检查网络（" + d + "）";
    case OcrFailure::kNoAnswer: return "识别服务没有回应（" + d + "）";
    case OcrFailure::kTimedOut: return "识别服务没有按时回应";
    case OcrFailure::kKeysRefused: return "识别服务不接受密钥，请检查API_KEY和SECRET_KEY（" + d + "）";
    case OcrFailure::kNoToken: return "识别服务没有给出令牌（" + d + "）";
    case OcrFailure::kBadReply: return "识别服务的回复无法读取（" + d + "）";
    case OcrFailure::kServiceError:
      return "识别服务返回错误" + std::to_string(outcome.errorCode.value_or(0)) + "：" + d;
  }
  return {};
}

}  // namespace yz
