// The packaged program on its own: started from the folder its zip was
// unpacked into (by tools/dist-smoke.sh), it shows its window with the
// release's version, loads the packaged bank and lists an entry for a typed
// pinyin query. Usage: dist_smoke_win FOLDER VERSION
#include <windows.h>

#include <cstdio>
#include <string>

#include "support/desktop_win.h"

namespace {

using yz::test::Program;

int Fail(const char* what) {
  std::printf("dist smoke: %s\n", what);
  return 1;
}

std::wstring FileVersion(const std::wstring& exe) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
  std::string data(size, '\0');
  if (!size || !GetFileVersionInfoW(exe.c_str(), 0, size, data.data())) return {};
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info) return {};
  return std::to_wstring(HIWORD(info->dwFileVersionMS)) + L"." + std::to_wstring(LOWORD(info->dwFileVersionMS)) +
         L"." + std::to_wstring(HIWORD(info->dwFileVersionLS));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return Fail("usage: dist_smoke_win FOLDER VERSION");
  const std::wstring folder = argv[1], exe = folder + L"\\yanzhou.exe";
  if (FileVersion(exe) != argv[2]) return Fail("the exe's version resource is not the release's version");

  Program program(exe);
  HWND window = program.Window();
  if (!window) return Fail("no window appeared");
  // 手动搜索栏 is the first edit box, the result box the third.
  HWND search = program.Child(L"EDIT", 0);
  HWND results = program.Child(L"EDIT", 2);
  if (!search || !results) return Fail("the window has not its boxes");
  Sleep(500);  // the bank loads; a query typed earlier is searched again anyway
  // Up to 30 s for the entry to show: a machine busy with other builds makes
  // Wine slow to start a program.
  for (wchar_t c : std::wstring(L"cj")) PostMessageW(search, WM_CHAR, c, 1);
  std::wstring shown;
  for (int i = 0; i < 1500 && shown.rfind(L"长江是中国第一长河", 0) != 0; ++i) {
    Sleep(20);
    wchar_t text[512] = {};
    SendMessageW(results, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
    shown = text;
  }
  program.Close();
  if (shown.rfind(L"长江是中国第一长河", 0) != 0) return Fail("typing cj listed no entry of the packaged bank");
  std::printf("dist smoke: the packaged program runs on its own\n");
  return 0;
}
