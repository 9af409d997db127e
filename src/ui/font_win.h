// The fonts of the tool's controls: a face that can draw Chinese, whatever
// the system has installed.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "ui/gdi_win.h"

namespace yz::ui {

struct Font {
  std::string_view face = "微软雅黑";
  int height = 12;  // character height in layout pixels
  int weight = FW_NORMAL;
  bool underline = false;
};

// The face of the font the controls use: the wanted face when it can draw
// Chinese, else the first installed face that can.
std::wstring ChineseFace(std::string_view wanted);

// Whether a font of that face has a glyph for every character of text.
bool FaceHasGlyphs(const std::wstring& face, const std::wstring& text);

// The font in its ChineseFace, pixelHeight physical pixels high.
UniqueFont CreateControlFont(const Font& font, int pixelHeight);

}  // namespace yz::ui
