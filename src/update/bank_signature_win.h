// Checking a bank's signature with the system's own cryptography (CNG,
// bcrypt.dll, ECDSA P-256 and SHA-256: there since Windows 7).
#pragma once

#include <string_view>

namespace yz {

// Whether signature (r and s, 64 bytes) was made over bytes with the
// private key of publicKey (X and Y, 64 bytes). False for every failure.
bool VerifyBankSignature(std::string_view bytes, std::string_view signature, std::string_view publicKey);

}  // namespace yz
