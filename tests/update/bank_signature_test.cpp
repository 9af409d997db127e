// The formats of a bank's signature: which public keys the tool reads, and
// the signature's two numbers from OpenSSL's DER and back.
#include "update/bank_signature.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "base/base64.h"
#include "base/files.h"
#include "update/bank_public_key.h"

namespace yz {
namespace {

// Turns pairs of hex digits into bytes; an odd last digit is ignored, so "0A1" gives the single
// byte 0x0A.
std::string Bytes(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}

std::string Key(const std::string& name) { return ReadWholeFile(std::string(YZ_TEST_BANK_KEYS) + "/" + name); }

// The build tree's keys, made by openssl (tests/support/make-test-bank-keys.sh).
TEST(PublicKeyTest, ReadsP256PublicKeysOnly) {
  const std::optional<std::string> trusted = PublicKeyFromPem(Key("trusted-public.pem"));
  ASSERT_TRUE(trusted);
  // The key is kept as the raw point, kPublicKeyBytes long, rather than as DER.
  EXPECT_EQ(trusted->size(), kPublicKeyBytes);
  EXPECT_NE(PublicKeyFromPem(Key("other-public.pem")), trusted);
  // The DER it makes of the point is the DER in the file.
  const std::string pem = Key("trusted-public.pem");
  // Takes the Base64 between the first line and the END line; PublicKeyDer must rebuild exactly
  // those bytes from the point.
  const size_t begin = pem.find('\n') + 1;
  EXPECT_EQ(DecodeBase64(pem.substr(begin, pem.find("-----END") - begin)), PublicKeyDer(*trusted));
  // Line breaks as Windows writes them change nothing.
  std::string crlf;
  // Every LF becomes CRLF, and the key read from the result must not change.
  for (char c : pem) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(PublicKeyFromPem(crlf), trusted);

  const std::string point = std::string(*trusted);
  std::string changed = pem;
  // The fourth Base64 character becomes '*', which is outside the Base64 alphabet.
  changed[begin + 3] = '*';
  struct Case {
    const char* name;
    std::string pem;
  } refused[] = {
      {"an RSA key", Key("rsa-public.pem")},
      {"a P-384 key", Key("p384-public.pem")},
      {"a private key", Key("trusted-private.pem")},
      {"nothing", ""},
      {"no end line", pem.substr(0, pem.find("-----END"))},
      {"a Base64 character changed", changed},
      {"a byte short", "-----BEGIN PUBLIC KEY-----\n" +
                           EncodeBase64(PublicKeyDer(point).substr(0, PublicKeyDer(point).size() - 1)) +
                           "\n-----END PUBLIC KEY-----\n"},
      {"a compressed point",
       "-----BEGIN PUBLIC KEY-----\n" +
           EncodeBase64(Bytes("3039301306072A8648CE3D020106082A8648CE3D030107032200") + "\x02" + point.substr(0, 32)) +
           "\n-----END PUBLIC KEY-----\n"},
  };
  // Each of these must give no key at all; its name appears in the failure message.
  for (const Case& c : refused) EXPECT_FALSE(PublicKeyFromPem(c.pem)) << c.name;
}

// The key this build trusts (YZ_BANK_PUBLIC_KEY) is one the tool can read:
// an unreadable one would refuse every update.
TEST(PublicKeyTest, TheConfiguredKeyReads) { EXPECT_TRUE(PublicKeyFromPem(kBankPublicKeyPem)); }

TEST(SignatureDerTest, Table) {
  // Numbers of 31 bytes, so each expected half is one zero byte followed by the number.
  const std::string r(31, '\x11'), s(31, '\x22');
  struct Case {
    const char* name;
    std::string der;
    std::optional<std::string> signature;
  } cases[] = {
      {"two short numbers", Bytes("3006020101020102"), std::string(31, '\0') + "\x01" + std::string(31, '\0') + "\x02"},
      {"a high bit behind a zero",
       Bytes("3046022100") + std::string(32, '\x80') + Bytes("022100") + std::string(32, '\xFF'),
       std::string(32, '\x80') + std::string(32, '\xFF')},
      {"31 bytes each", Bytes("3042021F") + r + Bytes("021F") + s, std::string(1, '\0') + r + std::string(1, '\0') + s},
      {"a zero not needed", Bytes("300702020001020102"), std::nullopt},
      {"a negative number", Bytes("3006020181020102"), std::nullopt},
      {"a zero number", Bytes("3006020100020102"), std::nullopt},
      {"33 bytes without a sign's zero", Bytes("3046022101") + std::string(32, '\x01') + Bytes("022100") +
                                              std::string(32, '\xFF'), std::nullopt},
      {"a byte after it", Bytes("300602010102010200"), std::nullopt},
      {"a byte after the numbers", Bytes("300702010102010200"), std::nullopt},
      {"a length beyond it", Bytes("3007020101020102"), std::nullopt},
      {"one number", Bytes("3003020101"), std::nullopt},
      {"three numbers", Bytes("3009020101020102020103"), std::nullopt},
      {"no sequence", Bytes("020101020102"), std::nullopt},
      {"a long-form length", Bytes("308106020101020102"), std::nullopt},
      {"empty", "", std::nullopt},
  };
  // SignatureFromDer gives r then s, each left-padded with zeros to 32 bytes, and gives nullopt
  // for every malformed encoding in the table.
  for (const Case& c : cases) EXPECT_EQ(SignatureFromDer(c.der), c.signature) << c.name;
}

TEST(SignatureDerTest, ToDerAndBackGivesTheNumbers) {
  // Fixed seed 11, so the 500 random signatures are the same on every run.
  std::mt19937 random(11);
  for (int round = 0; round < 500; ++round) {
    std::string signature(kSignatureBytes, '\0');
    for (char& c : signature) c = static_cast<char>(random());
    // Leading zero bytes and high bits, which DER writes differently.
    for (unsigned k = 0, zeros = random() % 4; k < zeros; ++k) signature[k] = '\0';
    // Byte 32 is the first byte of s, so about a third of the rounds start s with a zero.
    if (random() % 3 == 0) signature[32] = '\0';
    // Sets the top bit of r's first byte in about a third of the rounds; DER then needs a zero
    // byte before that number.
    if (random() % 3 == 0) signature[0] = static_cast<char>(0x80 | random());
    if (std::string(signature, 0, 32) == std::string(32, '\0')) continue;  // no signature has r = 0
    // Encoding and then decoding must give back all 64 bytes, leading zeros included.
    EXPECT_EQ(SignatureFromDer(SignatureToDer(signature)), signature) << round;
  }
}

}  // namespace
}  // namespace yz
