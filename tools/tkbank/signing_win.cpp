// Bank signatures in tkbank.exe: Debian has no OpenSSL for mingw, so this
// build checks signatures with the system's own cryptography, as the tool
// does, and leaves making keys and signatures to the native tkbank.
#include "tkbank/signing.h"
#include "update/bank_signature_win.h"

namespace yz {
namespace {

constexpr char kUseTheNativeTkbank[] = "this tkbank.exe cannot sign: use tkbank built on Linux with OpenSSL";

}  // namespace

bool CanSign() { return false; }

std::string MakeKeyPair(const std::string&, const std::string&) { return kUseTheNativeTkbank; }

Signature SignBytes(std::string_view, const std::string&) {
  return {.error = kUseTheNativeTkbank};
}

bool VerifySignature(std::string_view bytes, std::string_view signature, std::string_view publicKey) {
  return VerifyBankSignature(bytes, signature, publicKey);
}

}  // namespace yz
