// What 透明标签_用时 shows for an OCR run's outcome, and its tool tip.
#pragma once

#include <string>

#include "ocr/ocr_search.h"

namespace yz {

// "用时:3秒" for a recognition, else a few words on what failed.
std::string OcrOutcomeLabel(const OcrOutcome& outcome);
// What the tool tip says more: the reason, and what the service or the
// network said; empty for a recognition.
std::string OcrOutcomeDetail(const OcrOutcome& outcome);

}  // namespace yz
