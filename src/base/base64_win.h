// Base64 through the system's CryptBinaryToStringA, as the OCR request
// encodes its screenshot. EncodeBase64 (base64.h) gives the same text.
#pragma once

#include <string>
#include <string_view>

namespace yz {

// Standard Base64 in one line, without CR LF anywhere; empty when the system
// cannot encode (and for empty bytes).
std::string BytesToBase64(std::string_view bytes);

}  // namespace yz
