// The shell services the tool uses: its message box, the browser and the
// clipboard.
#pragma once

#include <string_view>

namespace yz {

inline constexpr std::string_view kMessageCaption = "信息：";

// A message box with one OK button; returns when the user has closed it.
void ShowMessage(std::string_view text, std::string_view caption = kMessageCaption);

// Opens the address in the default browser; false when the shell refused.
bool OpenUrl(std::string_view url);

// Puts the GBK text on the clipboard as Unicode text, in place of what it
// held; false when another program holds the clipboard.
bool CopyToClipboard(std::string_view text);

}  // namespace yz
