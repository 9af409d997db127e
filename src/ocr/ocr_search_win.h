// The OCR search: captures the configured rectangle, has the service read
// it and writes the first two lines into 编辑框_截图搜索, whose change then
// searches the bank. Home runs it on the UI thread, the button on a worker.
#pragma once

#include <string>

#include "ocr/ocr_search.h"

namespace yz {

class MainWindow;

// One run. The controls are written only through the UI thread, and only
// by the newest run: an older one that ends later changes nothing.
void RunOcrSearch(MainWindow& window);

// What 透明标签_用时 shows for an outcome: "用时:3秒" for a recognition,
// else a few words on what failed; the tool tip says more.
std::string OcrOutcomeLabel(const OcrOutcome& outcome);
std::string OcrOutcomeDetail(const OcrOutcome& outcome);

}  // namespace yz
