// The settings file and the BMP reader on arbitrary bytes: no crash, and
// what they return keeps its promises. A file written from what was read
// reads back the same edges and engine choice when the values are plain ASCII
// without markers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/bmp.h"
#include "capture/settle_watch.h"
#include "fuzz_check.h"
#include "settings/capture_settings.h"

using yz::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const yz::CaptureSettings settings = yz::ParseCaptureSettings(bytes);
  for (const std::string* value : {&settings.apiKey, &settings.secretKey, &settings.left, &settings.top,
                                   &settings.width, &settings.height}) {
    Check(value->find('\0') == std::string::npos);
    yz::EdgeNumber(*value);
  }
  const yz::CaptureSettings again = yz::ParseCaptureSettings(yz::FormatCaptureSettings(settings));
  // Each edge value comes back whole unless it holds a marker itself.
  const auto holdsMarker = [](const std::string& v) {
    return v.find("\xD7\xF3\xB1\xDF") != std::string::npos || v.find("\xB6\xA5\xB1\xDF") != std::string::npos ||
           v.find("\xD3\xD2\xB1\xDF") != std::string::npos || v.find("\xB5\xD7\xB1\xDF") != std::string::npos ||
           v.find("K\xA3\xBA") != std::string::npos;
  };
  bool plain = true;
  for (const std::string* value : {&settings.apiKey, &settings.secretKey, &settings.left, &settings.top,
                                   &settings.width, &settings.height}) {
    plain = plain && !holdsMarker(*value);
    for (size_t i = 0; plain && i < value->size(); ++i) plain = static_cast<unsigned char>((*value)[i]) < 0x80;
  }
  if (plain) Check(again.left == settings.left && again.top == settings.top && again.width == settings.width &&
                   again.height == settings.height);
  // The engine record is found where its marker first stands: it comes back
  // when no value holds that marker.
  const auto ascii = [](const std::string& v) {
    for (const char c : v) {
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
  };
  if (plain && ascii(settings.apiBase) && ascii(settings.announcementUrl)) {
    Check(again.recognition == settings.recognition);
  }

  if (const auto g = yz::ReadBmpGeometry(bytes)) {
    Check(g->fileBytes <= size && g->fileBytes == yz::kBmpHeaderBytes + g->pixelBytes);
    Check(g->width > 0 && g->height > 0 && g->stride % 4 == 0);
    // Its fingerprint covers it in cells, each a grey, and is alike itself.
    const auto print = yz::FingerprintOf(bytes);
    Check(print && print->cells.size() == static_cast<size_t>(print->columns) * static_cast<size_t>(print->rows));
    Check(print->columns * yz::kFingerprintCell >= g->width && print->rows * yz::kFingerprintCell >= g->height);
    Check(yz::Alike(*print, *print));
  } else {
    Check(!yz::FingerprintOf(bytes));
  }
  return 0;
}
