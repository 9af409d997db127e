// Signing banks in the Windows tests with the key pairs made in the build
// tree (make-test-bank-keys.sh), through the system's own cryptography: the
// maintainer's side of a signature, which the tool itself never needs.
#pragma once

#include <string>
#include <string_view>

namespace yz::test {

// The PEM text of the pair's public key ("trusted" or "other").
std::string TestPublicKeyPem(std::string_view pair = "trusted");

// r and s over bytes with the pair's private key; empty on failure.
std::string SignWithTestKey(std::string_view bytes, std::string_view pair = "trusted");

}  // namespace yz::test
