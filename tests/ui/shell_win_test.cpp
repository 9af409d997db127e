// The message box, under Wine on a virtual display.
#include "ui/shell_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "support/desktop_win.h"

namespace yz {
namespace {

TEST(ShellTest, MessageBoxHasTheDefaultCaptionAndTheText) {
  // The box is modal: another thread finds it by its caption, reads it and presses OK.
  test::MessageBoxCloser closer(L"信息：");
  ShowMessage("请先配置截图信息");
  EXPECT_EQ(closer.Text(), L"请先配置截图信息");
}

}  // namespace
}  // namespace yz
