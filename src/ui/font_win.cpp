/*
 * Picks a font face that can draw Chinese and makes the controls' fonts in it. FaceHasGlyphs tests
 * a face by creating a 16-pixel GB2312 font, selecting it into a memory DC and asking for the
 * glyph indices of a sample text. ChineseFace tries the wanted face first and then a fixed list,
 * and keeps its answer per wanted name for the rest of the process. CreateControlFont asks
 * ChineseFace for its face.
 */
#include "ui/font_win.h"

#include <map>
#include <vector>

#include "base/wide_win.h"

namespace yz::ui {

bool FaceHasGlyphs(const std::wstring& face, const std::wstring& text) {
  UniqueFont font(CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face.c_str()));
  UniqueDc dc(CreateCompatibleDC(nullptr));
  if (!font || !dc) return false;
  std::vector<WORD> glyphs(text.size());
  DWORD n = 0;
  {
    // The guard selects the previous font back before the block ends, so the font is no longer
    // selected when the DC and the font are deleted.
    SelectGuard selected(dc.get(), font.get());
    n = GetGlyphIndicesW(dc.get(), text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS);
  }
  // On failure the count differs from the text's length, for example GDI_ERROR.
  if (n != text.size()) return false;
  for (WORD glyph : glyphs) {
    // With GGI_MARK_NONEXISTING_GLYPHS, a character the face cannot draw gets index 0xFFFF.
    if (glyph == 0xFFFF) return false;
  }
  return true;
}

std::wstring ChineseFace(std::string_view wanted) {
  // std::less<> lets a string_view look up the map without building a string.
  static std::map<std::string, std::wstring, std::less<>> chosen;
  if (auto it = chosen.find(wanted); it != chosen.end()) return it->second;
  std::vector<std::wstring> faces = {Wide(wanted), L"Microsoft YaHei", L"SimSun", L"NSimSun", L"SimHei",
                                     L"Microsoft JhengHei", L"WenQuanYi Micro Hei", L"Noto Sans CJK SC"};
  // When no face passes the test, the wanted face is used anyway.
  std::wstring face = faces.front();
  for (const std::wstring& candidate : faces) {
    if (FaceHasGlyphs(candidate, L"中文问答")) {
      face = candidate;
      break;
    }
  }
  chosen.emplace(std::string(wanted), face);
  return face;
}

UniqueFont CreateControlFont(const Font& font, int pixelHeight) {
  // A negative height asks for a character height of pixelHeight, leaving out the internal
  // leading.
  return UniqueFont(CreateFontW(-pixelHeight, 0, 0, 0, font.weight, FALSE, font.underline, FALSE, GB2312_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                ChineseFace(font.face).c_str()));
}

}  // namespace yz::ui
