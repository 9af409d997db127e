// The maintainer's side of a bank's signature (update/bank_signature.h): the
// key pair, the signature over a bank file's bytes, and its check. The native
// tkbank does all three with OpenSSL's libcrypto; tkbank.exe only checks, with
// the system's own cryptography, as the tool does.
#pragma once

#include <string>
#include <string_view>

namespace yz {

// Whether this build makes keys and signatures.
bool CanSign();

// Writes a new P-256 key pair to the two files (paths in UTF-8): the private
// key as unencrypted PKCS#8 PEM that only its owner may read, the public key
// as the PEM that YZ_BANK_PUBLIC_KEY names. Neither file may exist yet.
// Empty on success, otherwise what went wrong.
std::string MakeKeyPair(const std::string& privateKeyPath, const std::string& publicKeyPath);

struct Signature {
  std::string signature{};  // r and s, 64 bytes; empty on failure
  std::string publicKey{};  // the point X, Y of the private key's public key
  std::string error{};      // what went wrong
};

// Signs the bytes with the P-256 private key in the PEM file (UTF-8 path;
// an encrypted one asks for its pass phrase on the terminal).
Signature SignBytes(std::string_view bytes, const std::string& privateKeyPath);

// Whether signature (r and s) was made over bytes with the private key of
// publicKey (X and Y).
bool VerifySignature(std::string_view bytes, std::string_view signature, std::string_view publicKey);

}  // namespace yz
