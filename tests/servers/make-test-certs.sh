#!/bin/sh
# Makes two self-signed certificates for "localhost" (with a subjectAltName,
# which the request object and WinINet insist on) in the folder given: the
# tests trust "trusted" inside the build's Wine prefix only, and nobody
# trusts "untrusted". Each comes as cert.pem and key.pem, plus cert.der for
# CertAddEncodedCertificateToSystemStoreA.
set -eu
out=$1
mkdir -p "$out"
for name in trusted untrusted; do
  openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=localhost" \
    -addext "subjectAltName=DNS:localhost" \
    -keyout "$out/$name-key.pem" -out "$out/$name-cert.pem" 2>/dev/null
  openssl x509 -in "$out/$name-cert.pem" -outform der -out "$out/$name-cert.der"
done
