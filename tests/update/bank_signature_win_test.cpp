// Checking a bank's signature with the system's cryptography (CNG), against
// signatures made by OpenSSL, as `tkbank sign` makes them, and by CNG itself.
#include "update/bank_signature_win.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "bank/bank_file.h"
#include "base/files.h"
#include "support/bank_signing_win.h"
#include "update/bank_signature.h"

namespace yz {
namespace {

// Reads a file from the build tree's key directory named by YZ_TEST_BANK_KEYS.
std::string KeyFile(const std::string& name) { return ReadWholeFile(std::string(YZ_TEST_BANK_KEYS) + "/" + name); }

TEST(VerifyBankSignatureTest, AnOpenSslSignatureVerifies) {
  const std::optional<std::string> key = PublicKeyFromPem(KeyFile("trusted-public.pem"));
  // message.der holds a DER signature over message.txt; SignatureFromDer turns it into the raw r
  // and s that VerifyBankSignature takes.
  const std::optional<std::string> signature = SignatureFromDer(KeyFile("message.der"));
  ASSERT_TRUE(key);
  ASSERT_TRUE(signature);
  EXPECT_TRUE(VerifyBankSignature(KeyFile("message.txt"), *signature, *key));
  // One space added to the message is enough to make the check fail.
  EXPECT_FALSE(VerifyBankSignature(KeyFile("message.txt") + " ", *signature, *key));
}

TEST(VerifyBankSignatureTest, Table) {
  // A two-entry bank, signed with the trusted test pair, which is the only key below that verifies
  // it.
  const std::string bank = EncodeBankFile("题目？ 答案：甲#题目？ 答案：乙", "2026.12.2");
  const std::string key = *PublicKeyFromPem(test::TestPublicKeyPem("trusted"));
  const std::string otherKey = *PublicKeyFromPem(test::TestPublicKeyPem("other"));
  const std::string signature = test::SignWithTestKey(bank);
  ASSERT_EQ(signature.size(), kSignatureBytes);
  std::string changedBank = bank, changedSignature = signature;
  // Flips one bit in the middle of the bank, and one bit in byte 40, which lies in s, past r's 32
  // bytes.
  changedBank[changedBank.size() / 2] ^= 1;
  changedSignature[40] ^= 0x10;
  struct Case {
    const char* name;
    std::string bytes, signature, key;
    bool verifies;
  } cases[] = {
      {"the signed bank", bank, signature, key, true},
      {"a byte of the bank changed", changedBank, signature, key, false},
      {"a bit of the signature changed", bank, changedSignature, key, false},
      {"r and s swapped", bank, signature.substr(32) + signature.substr(0, 32), key, false},
      {"another key's signature", bank, test::SignWithTestKey(bank, "other"), key, false},
      {"checked against another key", bank, signature, otherKey, false},
      {"a signature a byte short", bank, signature.substr(1), key, false},
      {"no signature", bank, "", key, false},
      {"no key", bank, signature, "", false},
      {"a key that is no point on the curve", bank, signature, std::string(64, '\x01'), false},
      {"an empty bank, signed", "", test::SignWithTestKey(""), key, true},
  };
  // Each row must verify or fail as given: a wrong length or a key off the curve gives false, and
  // an empty bank with a valid signature verifies.
  for (const Case& c : cases) EXPECT_EQ(VerifyBankSignature(c.bytes, c.signature, c.key), c.verifies) << c.name;
}

}  // namespace
}  // namespace yz
