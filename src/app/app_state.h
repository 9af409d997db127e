// The process-wide state, created before the main window and living as long
// as the process: the workers of the window hold references to it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "bank/question_bank.h"
#include "bank/search.h"
#include "ocr/local_ocr_engine_win.h"
#include "ocr/ocr_search.h"
#include "ocr/ocr_token.h"
#include "web/http_session_win.h"

namespace yz {

struct AppState {
  QuestionBank bank;
  SearchGenerations searches;
  std::string runDirectory;  // where "jtpz.txt" and "sss.bmp" live
  std::string bankPath;      // run directory + "\库\tk.txt"
  // Where the main window keeps its place, size and 窗口最前 between starts
  // (run directory + "\窗口.txt"); empty: it keeps nothing (tests).
  std::string windowMemoryPath;
  std::string ocrApiBase = std::string(kOcrApiBase);  // tests point it at a local server
  // The page that announces new banks (the program sets kAnnouncementUrl);
  // empty: no version check.
  std::string announcementUrl;
  // The PEM public key a downloaded bank's signature must verify against:
  // the program sets the one built into it (kBankPublicKeyPem), tests their own.
  std::string bankPublicKeyPem;
  std::atomic<std::uint64_t> ocrRuns = 0;  // OCR runs begun; the newest writes its outcome
  // A reading runs, Home's or 自动识别's: Home pressed meanwhile starts none,
  // and 自动识别 waits for its next capture.
  std::atomic<bool> reading = false;
  // The local OCR engine, made on a worker once the window is up; tests may
  // start it first with another model.
  SharedLocalOcrEngine localOcr;
  OcrTokenStore ocrTokens;  // the service's access token, in memory only
  HttpSession ocrSession;   // the connection to the service, kept open between runs
};

}  // namespace yz
