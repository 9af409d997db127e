// Reads pictures with the local OCR engine as the tool does (the engine's
// default options, then the question's first two lines as the search box
// gets them), for the near-match benchmark's drawn lines:
//
//   local_ocr_read_lines.exe LISTING READINGS
//
// LISTING holds one BMP file's path a line (ASCII); READINGS gets one UTF-8
// line for each, what the tool would search, tabs and line feeds made spaces.
// tools/nearbench/read_lines.py --local-engine runs it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/files.h"
#include "ocr/framed_question.h"
#include "ocr/local_ocr_engine_win.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: local_ocr_read_lines LISTING READINGS\n");
    return 2;
  }
  const auto narrow = [](const wchar_t* w) {
    const std::wstring text(w);
    return yz::FromUtf16(std::u16string(text.begin(), text.end()), yz::CodePage::kGbk);
  };
  // YZ_OCR_UPSCALE tries another scale than the tool's; YZ_OCR_COLOUR=1
  // reads the pictures in their colours, as the tool did before it read grey.
  yz::LocalOcrOptions options;
  if (const char* upscale = std::getenv("YZ_OCR_UPSCALE")) options.upscale = static_cast<float>(std::atof(upscale));
  if (const char* colour = std::getenv("YZ_OCR_COLOUR"); colour && std::string(colour) == "1") {
    options.colours = yz::OcrColours::kKept;
  }
  auto engine = yz::LocalOcrEngine::Create(yz::LocalOcrModel(), options);
  if (!engine) {
    std::fprintf(stderr, "local_ocr_read_lines: no engine\n");
    return 1;
  }
  const std::string listing = yz::ReadWholeFile(narrow(argv[1]));
  std::string readings;
  size_t start = 0;
  while (start < listing.size()) {
    size_t end = listing.find('\n', start);
    if (end == std::string::npos) end = listing.size();
    std::string path = listing.substr(start, end - start);
    start = end + 1;
    if (!path.empty() && path.back() == '\r') path.pop_back();
    if (path.empty()) continue;
    const std::vector<std::string> lines = engine->Recognise(yz::ReadWholeFile(path));
    std::string text = yz::GbkToUtf8(yz::ReadFramedQuestion(lines).searchText);
    for (char& c : text) {
      if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    readings += text + "\n";
  }
  return yz::WriteWholeFile(narrow(argv[2]), readings) ? 0 : 1;
}
