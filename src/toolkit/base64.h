// Base64, as the OCR request encodes its screenshot and a proxy's Basic
// authorisation encodes its credentials. Plain arithmetic, no system call;
// BytesToBase64 (base64_win.h) is the system's Base64 and agrees.
#pragma once

#include <string>
#include <string_view>

namespace yz {

// Standard Base64 ("+", "/", "=" padding) in one line. Empty in, empty out.
std::string EncodeBase64(std::string_view bytes);

}  // namespace yz
