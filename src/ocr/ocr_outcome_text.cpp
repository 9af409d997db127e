/*
 * Turns an OcrOutcome into the label's few words and the tool tip's longer text. OcrOutcomeLabel
 * and OcrFailureDetail both switch on the failure kind. For a service error they first look up its
 * code in a small table of known codes, which gives a short label and a meaning, and otherwise
 * show the bare number. OcrOutcomeDetail puts the failure's text after a note on which reader read
 * the picture, and ReadNothing separates an empty reading from a failure for all of them.
 */
#include "ocr/ocr_outcome_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace yz {
namespace {

// The service's common error codes, in the player's words: a label short
// enough for 透明标签_用时, and what it means for the tool tip.
struct ServiceError {
  // Compared with the outcome's optional code, so an outcome with no code matches no entry.
  std::int64_t code;
  std::string_view label;
  std::string_view meaning;
};

// Codes may share a label but differ in meaning, as 110 and 111 do, or share a meaning, as 216201
// and 216202 do.
constexpr ServiceError kServiceErrors[] = {
    {17, "今日次数已用完", "今天的免费识别次数已用完，明天再试"},
    {18, "请求过快", "请求过快，超过了每秒的次数限制，稍等再试"},
    {19, "总次数已用完", "识别次数的总额度已用完"},
    {110, "令牌失效", "访问令牌无效，再试一次；仍不行请检查API_KEY和SECRET_KEY"},
    {111, "令牌失效", "访问令牌已过期，再试一次"},
    {216201, "图片格式不符", "图片格式或大小不符，请重新选取截图范围"},
    {216202, "图片大小不符", "图片格式或大小不符，请重新选取截图范围"},
    {282000, "服务内部错误", "识别服务内部错误，稍后再试"},
};

// A linear scan that returns the first entry with the same code, or null for an unknown or absent
// code.
const ServiceError* KnownServiceError(const OcrOutcome& outcome) {
  for (const ServiceError& error : kServiceErrors) {
    if (outcome.errorCode == error.code) return &error;
  }
  return nullptr;
}

}  // namespace

bool ReadNothing(const OcrOutcome& outcome) {
  // Only a run without failure can read nothing; text that is empty or holds only spaces, tabs, CR
  // and LF counts as nothing.
  return outcome.failure == OcrFailure::kNone && outcome.searchText.find_first_not_of(" \t\r\n") == std::string::npos;
}

bool QuotaSpent(const OcrOutcome& outcome) {
  // Only 17 and 19 count; 18, the per-second limit, passes with a short wait and is not a spent
  // quota.
  return outcome.failure == OcrFailure::kServiceError && (outcome.errorCode == 17 || outcome.errorCode == 19);
}

std::string OcrOutcomeLabel(const OcrOutcome& outcome) {
  switch (outcome.failure) {
    case OcrFailure::kNone:
      if (ReadNothing(outcome)) return "未识别到文字";
      return ElapsedLabel(outcome.totalMs);
    case OcrFailure::kCaptureFailed: return "截图失败";
    case OcrFailure::kPictureTooLarge: return "截图过大";
    case OcrFailure::kPictureTooSmall: return "截图过小";
    case OcrFailure::kNetworkFailed: return "网络不通";
    case OcrFailure::kNoAnswer: return "服务无响应";
    case OcrFailure::kTimedOut: return "识别超时";
    case OcrFailure::kKeysRefused: return "密钥被拒";
    case OcrFailure::kNoToken: return "未取得令牌";
    case OcrFailure::kBadReply: return "回复无效";
    case OcrFailure::kServiceError:
      if (const ServiceError* known = KnownServiceError(outcome)) return std::string(known->label);
      // A code outside the table shows its number, so code 4 gives "错误4"; an absent code shows 0.
      return "错误" + std::to_string(outcome.errorCode.value_or(0));
    case OcrFailure::kLocalEngineFailed: return "本地识别不可用";
  }
  return {};
}

std::string ElapsedLabel(double milliseconds) {
  // Whole tenths first: 9.96 seconds rounds to 10.0 and so shows as 10秒.
  const auto tenths = std::max<std::int64_t>(1, std::llround(std::max(milliseconds, 0.0) / 100));
  // For example, 340 ms gives 3 tenths: 3/10 is 0 and 3%10 is 3, so the label reads "用时:0.3秒".
  if (tenths < 100) return "用时:" + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "秒";
  // Whole seconds are rounded from the raw milliseconds, so 12400 ms shows as 12秒.
  return "用时:" + std::to_string(std::llround(milliseconds / 1000)) + "秒";
}

std::string OcrOutcomeDetail(const OcrOutcome& outcome) {
  const std::string failure = OcrFailureDetail(outcome);
  // A failure says what failed; a reading of nothing names the engine too.
  const auto named = [&](const char* engine) {
    if (failure.empty()) return std::string(engine);
    // A reading of nothing for the local engine becomes "本地识别：" followed by its hint. A real
    // failure shows its detail alone, and a success shows only the engine's name.
    return ReadNothing(outcome) ? engine + std::string("：") + failure : failure;
  };
  switch (outcome.reader) {
    case OcrReader::kLocal: return named("本地识别");
    case OcrReader::kCloud: return named("云端识别");
    case OcrReader::kCloudAfterLocalMissed:
      // Both fallback readers always give their reason; a colon and the failure's text follow only
      // when there is a failure.
      return "本地识别的文字在题库中没有找到，改由云端识别" + (failure.empty() ? std::string() : "：" + failure);
    case OcrReader::kCloudAfterLocalFailed:
      return "本地识别引擎未能启动（" + outcome.localFailure + "），改由云端识别" +
             (failure.empty() ? std::string() : "：" + failure);
  }
  return failure;
}

std::string OcrFailureDetail(const OcrOutcome& outcome) {
  const std::string& d = outcome.detail;
  switch (outcome.failure) {
    case OcrFailure::kNone:
      // A run that read text gives an empty string, which OcrOutcomeDetail takes as no failure.
      if (ReadNothing(outcome)) return "截图中没有识别出文字，请在截图配置中点测试截图，看范围是否框住了题目";
      return {};
    case OcrFailure::kCaptureFailed: return "截图失败，请在截图配置中重新选取范围（" + d + "）";
    case OcrFailure::kPictureTooLarge: return "截图过大：边长不能超过4096像素（" + d + "）";
    case OcrFailure::kPictureTooSmall: return "截图过小：边长至少15像素（" + d + "）";
    case OcrFailure::kNetworkFailed: return "连不上识别服务，请检查网络（" + d + "）";
    case OcrFailure::kNoAnswer: return "识别服务没有回应（" + d + "）";
    // Only a timeout carries no service or network text in brackets.
    case OcrFailure::kTimedOut: return "识别服务没有按时回应";
    case OcrFailure::kKeysRefused: return "识别服务不接受密钥，请检查API_KEY和SECRET_KEY（" + d + "）";
    case OcrFailure::kNoToken: return "识别服务没有给出令牌（" + d + "）";
    case OcrFailure::kBadReply: return "识别服务的回复无法读取（" + d + "）";
    case OcrFailure::kServiceError: {
      std::string detail = "识别服务返回错误" + std::to_string(outcome.errorCode.value_or(0)) + "：";
      if (const ServiceError* known = KnownServiceError(outcome)) {
        // For a known code, the table's meaning comes first and the service's own message follows
        // in brackets. For an unknown code, the message follows the colon.
        return detail.append(known->meaning).append("（").append(d).append("）");
      }
      return detail.append(d);
    }
    case OcrFailure::kLocalEngineFailed: return "本地识别引擎未能启动（" + d + "）";
  }
  return {};
}

}  // namespace yz
