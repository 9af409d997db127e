// Base64, as the OCR request encodes its screenshot and a proxy's Basic
// authorisation encodes its credentials, and as a bank's signature and the
// public key that checks it are written. Plain arithmetic, no system call;
// BytesToBase64 (base64_win.h) is the system's Base64 and agrees.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace yz {

// Standard Base64 ("+", "/", "=" padding) in one line. Empty in, empty out.
std::string EncodeBase64(std::string_view bytes);

// The bytes of standard Base64, padded to a multiple of four characters;
// spaces, tabs and line breaks anywhere are skipped (a PEM file breaks its
// lines). Nothing for any other character, a missing or misplaced "=", or
// bits left over in the last character: each byte string has exactly one
// accepted text apart from the blanks, so a changed signature text is a
// changed signature.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace yz
