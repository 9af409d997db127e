// Bank signatures with OpenSSL's libcrypto (Debian's libssl-dev): the native
// tkbank only. The tool itself never links it.
#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <memory>
#include <optional>

#include "tkbank/signing.h"
#include "update/bank_signature.h"

namespace yz {
namespace {

// Deleters let unique_ptr free each OpenSSL object on every return path of the functions below.
struct FreeKey {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct FreeBio {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct FreeDigest {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, FreeKey>;
using Bio = std::unique_ptr<BIO, FreeBio>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, FreeDigest>;

// The PEM text of the key, private or public.
std::string Pem(EVP_PKEY* key, bool privateKey) {
  // A memory BIO collects the PEM text. Its bytes are copied into the string before the BIO is
  // freed on return.
  const Bio bio(BIO_new(BIO_s_mem()));
  if (!bio) return {};
  // The null cipher and pass-phrase arguments write the private key unencrypted. The public key
  // goes out as PUBKEY (SubjectPublicKeyInfo) PEM.
  const int ok = privateKey ? PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr)
                            : PEM_write_bio_PUBKEY(bio.get(), key);
  if (!ok) return {};
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  return size > 0 ? std::string(data, static_cast<size_t>(size)) : std::string();
}

// Creates the file, which must not exist yet, with the permissions given.
bool WriteNewFile(const std::string& path, const std::string& bytes, mode_t mode) {
  // O_EXCL makes open fail when the path exists, so a key is not overwritten even if one appears
  // after MakeKeyPair's access checks. The mode applies only to the newly created file, less the
  // process umask.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
  if (fd < 0) return false;
  std::string_view rest = bytes;
  // write may take fewer bytes than asked, so the loop resumes where it stopped. It quits on 0 or
  // an error, which leaves rest non-empty and the result false.
  while (!rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n <= 0) break;
    rest.remove_prefix(static_cast<size_t>(n));
  }
  // A success means fsync and close both succeeded after every byte was written.
  const bool ok = rest.empty() && ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

// The point of a P-256 key, or nothing for a key of another kind.
std::optional<std::string> PublicPoint(EVP_PKEY* key) {
  unsigned char* der = nullptr;
  // With der null, i2d_PUBKEY allocates the DER buffer. It is copied and freed before
  // PublicKeyFromDer decides whether it holds a P-256 point.
  const int size = i2d_PUBKEY(key, &der);
  if (size <= 0) return std::nullopt;
  const std::string bytes(reinterpret_cast<const char*>(der), static_cast<size_t>(size));
  OPENSSL_free(der);
  return PublicKeyFromDer(bytes);
}

}  // namespace

bool CanSign() { return true; }

std::string MakeKeyPair(const std::string& privateKeyPath, const std::string& publicKeyPath) {
  // These checks give a plain message before any key is made. WriteNewFile's O_EXCL refuses an
  // existing file as well.
  if (::access(privateKeyPath.c_str(), F_OK) == 0) return privateKeyPath + " exists: a key is never overwritten";
  if (::access(publicKeyPath.c_str(), F_OK) == 0) return publicKeyPath + " exists: a key is never overwritten";
  const Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  if (!key) return "OpenSSL could not make a P-256 key";
  const std::string privatePem = Pem(key.get(), true);
  const std::string publicPem = Pem(key.get(), false);
  if (privatePem.empty() || publicPem.empty()) return "OpenSSL could not write the key";
  if (!WriteNewFile(privateKeyPath, privatePem, 0600)) return "cannot write " + privateKeyPath;
  // If the public key cannot be written, the private key file just created is removed, so no half
  // of a pair is left behind.
  if (!WriteNewFile(publicKeyPath, publicPem, 0644)) {
    ::unlink(privateKeyPath.c_str());
    return "cannot write " + publicKeyPath;
  }
  return {};
}

Signature SignBytes(std::string_view bytes, const std::string& privateKeyPath) {
  const Bio file(BIO_new_file(privateKeyPath.c_str(), "rb"));
  if (!file) return {.error = "cannot read " + privateKeyPath};
  const Key key(PEM_read_bio_PrivateKey(file.get(), nullptr, nullptr, nullptr));
  if (!key) return {.error = privateKeyPath + " holds no private key OpenSSL can read"};
  const std::optional<std::string> point = PublicPoint(key.get());
  if (!point) return {.error = privateKeyPath + " is no P-256 key (make one with tkbank keygen)"};
  const DigestContext context(EVP_MD_CTX_new());
  size_t size = 0;
  // This first EVP_DigestSign call, with a null output buffer, only reports the largest DER
  // signature size in size.
  if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
      EVP_DigestSign(context.get(), nullptr, &size, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != 1) {
    return {.error = "OpenSSL could not sign"};
  }
  std::string der(size, '\0');
  // The second call writes the DER signature and sets size to its real length, which can be
  // shorter than the maximum; hence the resize below.
  if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(der.data()), &size,
                     reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != 1) {
    return {.error = "OpenSSL could not sign"};
  }
  der.resize(size);
  // Converts OpenSSL's DER ECDSA signature into the 64-byte r and s form the bank uses.
  const std::optional<std::string> signature = SignatureFromDer(der);
  if (!signature) return {.error = "OpenSSL wrote a signature that is no P-256 one"};
  return {.signature = *signature, .publicKey = *point};
}

bool VerifySignature(std::string_view bytes, std::string_view signature, std::string_view publicKey) {
  // Lengths are checked first, so PublicKeyDer and SignatureToDer only ever get inputs of the
  // expected sizes.
  if (signature.size() != kSignatureBytes || publicKey.size() != kPublicKeyBytes) return false;
  const std::string keyDer = PublicKeyDer(publicKey);
  const auto* keyBytes = reinterpret_cast<const unsigned char*>(keyDer.data());
  const Key key(d2i_PUBKEY(nullptr, &keyBytes, static_cast<long>(keyDer.size())));
  const DigestContext context(EVP_MD_CTX_new());
  if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) {
    return false;
  }
  const std::string der = SignatureToDer(signature);
  // EVP_DigestVerify gives 1 only for a matching signature. Both 0 (mismatch) and negative values
  // (errors) end as false.
  return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(der.data()), der.size(),
                          reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == 1;
}

}  // namespace yz
