// The OCR search: captures the configured rectangle, has the local engine or
// the service read it, as "jtpz.txt" chooses, and hands the first two lines to
// the window that started it, whose search box then searches the bank. It
// runs on a worker, whether Home or the button started it: the window stays
// alive while the service reads.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "bank/question_bank.h"
#include "ocr/ocr_search.h"
#include "ocr/ocr_token.h"
#include "settings/capture_settings.h"
#include "web/http_session_win.h"

namespace yz {

class SharedLocalOcrEngine;

// What a run needs from the window that starts it. The references outlive
// every run (they are the process-wide state's); the functions are called on
// the UI thread.
struct OcrHost {
  const std::string& runDirectory;  // where "jtpz.txt" and "sss.bmp" live
  const std::string& apiBase;       // the service, unless "jtpz.txt" names another
  std::atomic<std::uint64_t>& runs;  // runs begun; only the newest shows its outcome
  const QuestionBank& bank;          // 自动 asks the service when its local text finds nothing here
  SharedLocalOcrEngine& localOcr;    // the local engine, made at start
  OcrTokenStore& tokens;             // the service's token, kept between runs
  HttpSession& session;              // the connection to the service, kept between runs
  // The settings lack the rectangle, or 云端 its keys: open the configuration
  // and say what is missing (MissingForOcrRun's text).
  std::function<void(const std::string& missing)> askForSettings;
  // The run has begun: the picture is being read, and its outcome follows.
  std::function<void(std::uint64_t run)> showRunning;
  // The run's outcome, which the host shows unless a newer run has begun.
  std::function<void(std::uint64_t run, const OcrOutcome& outcome)> showOutcome;
};

// Asks the service for a token ahead of the first run and keeps it, when the
// settings hold both keys, may use the service (自动 or 云端) and no token
// is kept for them. Its connection stays open in the session for the first
// run, and the PNG encoder is made ready. Blocks: run it on a worker.
void FetchOcrToken(const OcrHost& host);

// One run. The host hears of it only through the UI thread.
void RunOcrSearch(const OcrHost& host);

// The steps of a run, for 自动识别's readings of the captures it watches:
// The capture of the settings' rectangle; empty bytes, with the failure in
// outcome, for a rectangle no engine reads or a capture that failed.
std::string CapturePicture(const CaptureSettings& settings, OcrOutcome& outcome);
// The reading of a capture, by the engine the settings choose; 自动 asks the
// service only when cloudAllowed. Blocks: on a worker.
OcrOutcome ReadCapture(const OcrHost& host, const CaptureSettings& settings, const std::string& picture,
                       bool cloudAllowed);
// Numbers the reading as a run and has the host show it.
void ShowReading(const OcrHost& host, OcrOutcome outcome);

}  // namespace yz
