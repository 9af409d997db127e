#!/bin/sh
# Makes the key pairs the bank-signature tests sign and verify with, in the
# folder given: "trusted" stands for the maintainer's key, "other" for
# anyone else's (each as NAME-private.pem, PKCS#8, and NAME-public.pem), two
# public keys the tool must refuse to trust, RSA and P-384, and a message
# signed by OpenSSL with the trusted key (message.txt, message.der) for the
# system's cryptography to check.
set -eu
out=$1
mkdir -p "$out"
for name in trusted other; do
  openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$out/$name-private.pem" 2>/dev/null
  openssl pkey -in "$out/$name-private.pem" -pubout -out "$out/$name-public.pem"
done
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 2>/dev/null | openssl pkey -pubout -out "$out/rsa-public.pem"
openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-384 2>/dev/null | openssl pkey -pubout -out "$out/p384-public.pem"
printf 'a message signed by OpenSSL\r\n' >"$out/message.txt"
openssl dgst -sha256 -sign "$out/trusted-private.pem" -out "$out/message.der" "$out/message.txt"
