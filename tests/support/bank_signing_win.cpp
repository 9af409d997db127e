#include "support/bank_signing_win.h"

#include <windows.h>
#include <bcrypt.h>

#include <cstring>
#include <optional>
#include <vector>

#include "base/base64.h"
#include "base/files.h"
#include "update/bank_signature.h"

namespace yz::test {
namespace {

std::string KeyFile(std::string_view pair, std::string_view kind) {
  return ReadWholeFile(std::string(YZ_TEST_BANK_KEYS) + "/" + std::string(pair) + "-" + std::string(kind) + ".pem");
}

// The private scalar of OpenSSL's PKCS#8 PEM: the ECPrivateKey inside it
// starts "version 1, OCTET STRING of 32 bytes".
std::optional<std::string> PrivateScalar(std::string_view pem) {
  const size_t begin = pem.find('\n') + 1;
  const std::optional<std::string> der = DecodeBase64(pem.substr(begin, pem.find("-----END") - begin));
  if (!der) return std::nullopt;
  const size_t at = der->find(std::string_view("\x02\x01\x01\x04\x20", 5));
  if (at == std::string::npos || at + 5 + 32 > der->size()) return std::nullopt;
  return der->substr(at + 5, 32);
}

}  // namespace

std::string TestPublicKeyPem(std::string_view pair) { return KeyFile(pair, "public"); }

std::string SignWithTestKey(std::string_view bytes, std::string_view pair) {
  const std::optional<std::string> point = PublicKeyFromPem(TestPublicKeyPem(pair));
  const std::optional<std::string> scalar = PrivateScalar(KeyFile(pair, "private"));
  if (!point || !scalar) return {};
  BCRYPT_ALG_HANDLE sha = nullptr, ecdsa = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  BCRYPT_KEY_HANDLE key = nullptr;
  std::vector<UCHAR> digest(32), signature(kSignatureBytes);
  // BCRYPT_ECCPRIVATE_BLOB: the header, X, Y, then the scalar.
  std::vector<UCHAR> blob(sizeof(BCRYPT_ECCKEY_BLOB) + 96);
  const BCRYPT_ECCKEY_BLOB header{.dwMagic = BCRYPT_ECDSA_PRIVATE_P256_MAGIC, .cbKey = 32};
  std::memcpy(blob.data(), &header, sizeof header);
  std::memcpy(blob.data() + sizeof header, point->data(), 64);
  std::memcpy(blob.data() + sizeof header + 64, scalar->data(), 32);
  ULONG written = 0;
  const bool ok =
      BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&sha, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) &&
      BCRYPT_SUCCESS(BCryptCreateHash(sha, &hash, nullptr, 0, nullptr, 0, 0)) &&
      BCRYPT_SUCCESS(BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                                    static_cast<ULONG>(bytes.size()), 0)) &&
      BCRYPT_SUCCESS(BCryptFinishHash(hash, digest.data(), 32, 0)) &&
      BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&ecdsa, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0)) &&
      BCRYPT_SUCCESS(BCryptImportKeyPair(ecdsa, nullptr, BCRYPT_ECCPRIVATE_BLOB, &key, blob.data(),
                                         static_cast<ULONG>(blob.size()), 0)) &&
      BCRYPT_SUCCESS(BCryptSignHash(key, nullptr, digest.data(), 32, signature.data(),
                                    static_cast<ULONG>(signature.size()), &written, 0));
  if (key) BCryptDestroyKey(key);
  if (hash) BCryptDestroyHash(hash);
  if (ecdsa) BCryptCloseAlgorithmProvider(ecdsa, 0);
  if (sha) BCryptCloseAlgorithmProvider(sha, 0);
  if (!ok || written != kSignatureBytes) return {};
  return std::string(signature.begin(), signature.end());
}

}  // namespace yz::test
