// A bank's signature: ECDSA on the curve P-256 with SHA-256, made with the
// maintainer's private key (`tkbank sign`) over the bank file's exact bytes,
// and checked against the public key built into the exe before a download
// may replace the bank. These are its formats, plain byte arithmetic: the
// public key as the PEM file OpenSSL writes, the signature as its two
// numbers r and s, 32 bytes each, big-endian (what the system's cryptography
// takes and the announcement page carries), or as the DER that OpenSSL
// writes. VerifyBankSignature (bank_signature_win.h) checks one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace yz {

inline constexpr size_t kSignatureBytes = 64;  // r, then s
inline constexpr size_t kPublicKeyBytes = 64;  // the point's X, then Y

// The point X and Y of a P-256 public key in a PEM file ("BEGIN PUBLIC
// KEY", a SubjectPublicKeyInfo), or of that structure's DER. Nothing for a
// key of another kind or curve, a compressed point, or anything else.
std::optional<std::string> PublicKeyFromPem(std::string_view pem);
std::optional<std::string> PublicKeyFromDer(std::string_view der);
// The SubjectPublicKeyInfo DER of a point (64 bytes): what OpenSSL reads.
std::string PublicKeyDer(std::string_view point);

// r and s of a DER signature (a SEQUENCE of two positive INTEGERs in their
// shortest form, each below 2^256 and not zero, nothing after it), or nothing.
std::optional<std::string> SignatureFromDer(std::string_view der);
// The DER of r and s (64 bytes).
std::string SignatureToDer(std::string_view signature);

}  // namespace yz
