/*
 * Checks an r-and-s signature over a file's bytes with the system's CNG functions: the bytes are
 * hashed with SHA-256, the 64-byte public point is imported as an ECC public key blob, and the
 * digest is verified against r and s. Every handle is held by a Unique owner, so each is closed on
 * every return path. Any failing step yields false rather than an error.
 */
#include "update/bank_signature_win.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "base/unique_win.h"
#include "update/bank_signature.h"

namespace yz {
namespace {

// CNG's closing functions take a flags argument the owners cannot pass.
void CloseAlgorithm(BCRYPT_ALG_HANDLE algorithm) { BCryptCloseAlgorithmProvider(algorithm, 0); }
using UniqueAlgorithm = Unique<BCRYPT_ALG_HANDLE, nullptr, &CloseAlgorithm>;
using UniqueHash = Unique<BCRYPT_HASH_HANDLE, nullptr, &BCryptDestroyHash>;
using UniqueKey = Unique<BCRYPT_KEY_HANDLE, nullptr, &BCryptDestroyKey>;

UniqueAlgorithm OpenAlgorithm(const wchar_t* name) {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  // No implementation name and no flags; a failure returns an empty owner, which callers test with
  // !.
  if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, name, nullptr, 0))) return {};
  return UniqueAlgorithm(algorithm);
}

// SHA-256 of the bytes, or nothing. BCryptHash would do it in one call, but
// only from Windows 10 on.
std::optional<std::vector<UCHAR>> Sha256(std::string_view bytes) {
  const UniqueAlgorithm algorithm = OpenAlgorithm(BCRYPT_SHA256_ALGORITHM);
  if (!algorithm) return std::nullopt;
  BCRYPT_HASH_HANDLE handle = nullptr;
  if (!BCRYPT_SUCCESS(BCryptCreateHash(algorithm.get(), &handle, nullptr, 0, nullptr, 0, 0))) return std::nullopt;
  const UniqueHash hash(handle);
  // Hashing in pieces of 2^30 bytes keeps each count within a ULONG: 3 GiB takes three
  // BCryptHashData calls. Empty input runs no call and gives the digest of nothing.
  constexpr size_t kPiece = 1 << 30;  // BCryptHashData takes a ULONG count
  for (size_t at = 0; at < bytes.size(); at += kPiece) {
    const size_t n = std::min(kPiece, bytes.size() - at);
    auto* data = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data() + at));
    if (!BCRYPT_SUCCESS(BCryptHashData(hash.get(), data, static_cast<ULONG>(n), 0))) return std::nullopt;
  }
  // SHA-256 digests are 32 bytes, the size BCryptFinishHash is given.
  std::vector<UCHAR> digest(32);
  if (!BCRYPT_SUCCESS(BCryptFinishHash(hash.get(), digest.data(), static_cast<ULONG>(digest.size()), 0))) {
    return std::nullopt;
  }
  return digest;
}

}  // namespace

bool VerifyBankSignature(std::string_view bytes, std::string_view signature, std::string_view publicKey) {
  // Sizes are checked first so the blob built below and the r and s buffer have exactly the
  // lengths CNG expects for P-256.
  if (signature.size() != kSignatureBytes || publicKey.size() != kPublicKeyBytes) return false;
  const std::optional<std::vector<UCHAR>> digest = Sha256(bytes);
  if (!digest) return false;
  const UniqueAlgorithm ecdsa = OpenAlgorithm(BCRYPT_ECDSA_P256_ALGORITHM);
  if (!ecdsa) return false;
  // BCRYPT_ECCPUBLIC_BLOB: the header, then X and Y.
  std::vector<UCHAR> blob(sizeof(BCRYPT_ECCKEY_BLOB) + kPublicKeyBytes);
  // cbKey is the length of one coordinate: the 32 bytes of X, followed directly by the 32 bytes of
  // Y.
  const BCRYPT_ECCKEY_BLOB header{.dwMagic = BCRYPT_ECDSA_PUBLIC_P256_MAGIC, .cbKey = 32};
  std::memcpy(blob.data(), &header, sizeof header);
  std::memcpy(blob.data() + sizeof header, publicKey.data(), kPublicKeyBytes);
  BCRYPT_KEY_HANDLE handle = nullptr;
  if (!BCRYPT_SUCCESS(BCryptImportKeyPair(ecdsa.get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, &handle, blob.data(),
                                          static_cast<ULONG>(blob.size()), 0))) {
    return false;
  }
  const UniqueKey key(handle);
  // The copy gives BCryptVerifySignature the non-const buffer it takes.
  std::vector<UCHAR> rs(signature.begin(), signature.end());
  // No padding info and no flags; any status but success, a signature that does not match
  // included, gives false.
  return BCRYPT_SUCCESS(BCryptVerifySignature(key.get(), nullptr, const_cast<UCHAR*>(digest->data()),
                                              static_cast<ULONG>(digest->size()), rs.data(),
                                              static_cast<ULONG>(rs.size()), 0));
}

}  // namespace yz
