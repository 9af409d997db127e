/*
 * Checks that ParseWindowMemory reads back what FormatWindowMemory writes. Bounds are remembered
 * only when both the position and size records hold whole, valid numbers, while the topmost record
 * is read on its own.
 */
#include "settings/window_memory.h"

#include <gtest/gtest.h>

#include <string>

namespace yz {
namespace {

TEST(WindowMemoryTest, ReadsBackWhatItWrites) {
  for (const WindowMemory& memory : {WindowMemory{}, WindowMemory{.bounds = Rect{-1200, 40, 300, 520}, .topmost = true},
                                     WindowMemory{.bounds = Rect{0, 0, 243, 398}, .topmost = false}}) {
    EXPECT_EQ(ParseWindowMemory(FormatWindowMemory(memory)), memory);
  }
  // The writer ends each record with "*" and CRLF, but the cases below show the reader needs
  // neither line breaks nor any record order.
  EXPECT_EQ(FormatWindowMemory({.bounds = Rect{10, 20, 243, 398}, .topmost = true}),
            "位置：10,20*\r\n大小：243,398*\r\n窗口最前：开*\r\n");
}

// A damaged or foreign file reads as nothing remembered: the window opens
// where it opens the first time, never somewhere no screen shows.
TEST(WindowMemoryTest, WhatIsNotWholeIsNotRemembered) {
  const struct Case {
    const char* name;
    std::string bytes;
    bool hasBounds, topmost;
  } cases[] = {
      {"empty", "", false, false},
      {"topmost alone", "窗口最前：开*", false, true},
      {"topmost off", "窗口最前：关*\r\n位置：1,2*大小：3,4*", true, false},
      {"no size", "位置：10,20*\r\n", false, false},
      {"not numbers", "位置：a,b*\r\n大小：243,398*", false, false},
      {"one number", "位置：10*\r\n大小：243,398*", false, false},
      {"a size of nothing", "位置：10,20*\r\n大小：0,398*", false, false},
      {"beyond any screen", "位置：10,9999999999*\r\n大小：243,398*", false, false},
      {"spaces around", "位置： 10 , 20 *大小：243,398*", true, false},
      {"a zero byte", std::string("位置：10,20*大小：243,398*") + '\0' + "窗口最前：开*", true, false},
  };
  // Only whether bounds exist is compared here. In the zero-byte case the topmost record after the
  // zero byte is not read, so topmost stays false.
  for (const Case& c : cases) {
    const WindowMemory memory = ParseWindowMemory(c.bytes);
    EXPECT_EQ(memory.bounds.has_value(), c.hasBounds) << c.name;
    EXPECT_EQ(memory.topmost, c.topmost) << c.name;
  }
}

}  // namespace
}  // namespace yz
