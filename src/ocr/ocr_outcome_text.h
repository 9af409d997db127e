// What 透明标签_用时 shows for an OCR run's outcome, and its tool tip.
#pragma once

#include <string>
#include <string_view>

#include "ocr/ocr_search.h"

namespace yz {

// What the label says from the press until the outcome replaces it.
inline constexpr std::string_view kOcrRunningLabel = "识别中…";

// Whether the engine read no text in the picture: a rectangle that shows no
// question (moved, covered, off the screen, a blank panel) reads as nothing.
bool ReadNothing(const OcrOutcome& outcome);
// Whether the service said its quota is spent, today's (17) or for good (19).
bool QuotaSpent(const OcrOutcome& outcome);

// "用时:0.3秒" for a recognition (ElapsedLabel), "未识别到文字" for one
// that read no text, else a few words on what failed; for the service's
// common error codes their name ("今日次数已用完"), for the others "错误N".
std::string OcrOutcomeLabel(const OcrOutcome& outcome);
// "用时:" and the run's time: in tenths of a second under ten seconds
// ("用时:0.3秒"), as a local reading takes a fraction of one, and in whole
// seconds from ten on ("用时:12秒"), each rounded to the nearest. A run
// shows 0.1 at least: "0.0秒" would read as no time at all.
std::string ElapsedLabel(double milliseconds);
// What the tool tip says more: which engine read the picture ("本地识别",
// "云端识别", or for 自动's turn to the service both and why), and for a
// failure the reason and what the service or the network said (for a service
// error its code and message too).
std::string OcrOutcomeDetail(const OcrOutcome& outcome);
// The failure's part of that alone; empty for a recognition that read text.
std::string OcrFailureDetail(const OcrOutcome& outcome);

}  // namespace yz
