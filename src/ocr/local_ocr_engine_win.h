// The local OCR engine: Tesseract with the simplified-Chinese model the exe
// carries, reading the tool's screenshots without any service.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ocr/local_ocr.h"

namespace yz {

struct LocalOcrOptions {
  // Tesseract's page segmentation: 6 takes the picture as one block of
  // lines, which reads one or two question lines as lines; 7 takes it as a
  // single line. Modes below 3 (orientation and layout only) make no engine.
  int pageSegMode = 6;
  // Mostly dark pictures are inverted first (PrepareOcrPicture).
  bool invertDark = true;
  // Pictures are read in grey (PrepareOcrPicture).
  OcrColours colours = OcrColours::kGrey;
  // The picture is scaled by this factor first (1 or more, at most 4):
  // the model reads characters best some 30 pixels high, larger than a
  // game's small print.
  float upscale = 1;
};

class LocalOcrEngine {
 public:
  // The engine with a model (the bytes of a .traineddata file, read from
  // memory, never from a file); null when the model cannot be loaded. The
  // bytes need not outlive the call. Nothing is thrown.
  static std::unique_ptr<LocalOcrEngine> Create(std::string_view model, LocalOcrOptions options = {});
  ~LocalOcrEngine();
  LocalOcrEngine(const LocalOcrEngine&) = delete;
  LocalOcrEngine& operator=(const LocalOcrEngine&) = delete;

  // The lines of text in the bytes of a BMP file (16, 24 or 32 bits,
  // uncompressed, bottom-up, as CaptureScreenToBmp makes them), top to
  // bottom, as GBK (OcrLines). No lines for a picture without text or bytes
  // that are no such file. One call at a time runs on an engine: calls from
  // several threads wait for each other. Nothing is thrown.
  std::vector<std::string> Recognise(std::string_view bmp);

 private:
  struct State;
  explicit LocalOcrEngine(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The model the exe carries (the resource YZ_OCR_MODEL of
// ocr/local_ocr_model.rc); empty when it has none.
std::string_view LocalOcrModel();

// The process's one local engine: made once, on a worker, right after start
// (making it takes about a tenth of a second), and waited for by the first
// run that needs it before it is ready. Its Recognise lets one run at a time
// read.
class SharedLocalOcrEngine {
 public:
  SharedLocalOcrEngine() = default;
  // Waits for a making still under way: the worker writes into this object.
  ~SharedLocalOcrEngine();
  SharedLocalOcrEngine(const SharedLocalOcrEngine&) = delete;
  SharedLocalOcrEngine& operator=(const SharedLocalOcrEngine&) = delete;

  // Starts making the engine from the model on a worker; the model must
  // outlive the making (the exe's own does). Only the first call counts.
  void Start(std::string_view model);
  // The engine, once made; null when it could not be made, or when Start
  // was never called. Blocks until the making has ended.
  LocalOcrEngine* Wait();
  // Why there is no engine, in the player's words; empty while there is one.
  std::string Failure();
  // Milliseconds from Start until the engine was ready (or had failed); 0
  // before then.
  double ReadyAfterMs();

 private:
  std::mutex mutex_;
  std::condition_variable made_;
  bool started_ = false;
  bool done_ = false;
  std::unique_ptr<LocalOcrEngine> engine_;
  std::string failure_;
  double readyAfterMs_ = 0;
};

}  // namespace yz
