// The local OCR engine: Tesseract with the simplified-Chinese model the exe
// carries, reading the tool's screenshots without any service.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace yz {

struct LocalOcrOptions {
  // Tesseract's page segmentation: 6 takes the picture as one block of
  // lines, which reads one or two question lines as lines; 7 takes it as a
  // single line. Modes below 3 (orientation and layout only) make no engine.
  int pageSegMode = 6;
  // Mostly dark pictures are inverted first (PrepareOcrPicture).
  bool invertDark = true;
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

}  // namespace yz
