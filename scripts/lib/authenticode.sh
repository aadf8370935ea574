# Authenticode signing of Selvora's Windows files with osslsigncode (SHA-256),
# configured by the environment; source it. It signs nothing when no key is
# configured, and never puts a password or PIN on a command line (they go
# through a pipe).
#
#   A key in a PKCS#12 file:
#     SELVORA_SIGN_PFX            the file (certificate chain and key)
#     SELVORA_SIGN_PASSWORD       its password
#   or a key on a hardware token or in a signing service, through PKCS#11:
#     SELVORA_SIGN_PKCS11_MODULE  the token's PKCS#11 module (a .so)
#     SELVORA_SIGN_KEY            the key, as a PKCS#11 URI ("pkcs11:token=...;object=...")
#     SELVORA_SIGN_CERT           the certificate chain, a PEM file, or a PKCS#11 URI of the certificate
#     SELVORA_SIGN_PIN            the token's PIN (optional: some tokens ask for none)
#   and with either, optionally:
#     SELVORA_SIGN_TIMESTAMP      an RFC 3161 time-stamp server's URL. A
#                                 signature with a time stamp keeps verifying
#                                 after the certificate expires; without one it
#                                 is valid only while the certificate is.
#     SELVORA_OSSLSIGNCODE        the osslsigncode to sign with (default: the
#                                 one on PATH); Debian 12's own 2.5 and later
#                                 ones all work.
# The PKCS#11 path needs OpenSSL's pkcs11 engine (Debian package
# libengine-pkcs11-openssl).

# authenticode_config_check: nothing configured, or a complete configuration;
# otherwise says what is missing and fails.
authenticode_config_check() {
  local pfx=${SELVORA_SIGN_PFX:-} module=${SELVORA_SIGN_PKCS11_MODULE:-}
  [ -z "$pfx$module" ] && return 0
  command -v "${SELVORA_OSSLSIGNCODE:-osslsigncode}" >/dev/null ||
    { echo "signing needs osslsigncode (${SELVORA_OSSLSIGNCODE:-osslsigncode} is not there)" >&2; return 1; }
  if [ -n "$pfx" ] && [ -n "$module" ]; then
    echo "SELVORA_SIGN_PFX and SELVORA_SIGN_PKCS11_MODULE are two keys: set one" >&2
    return 1
  fi
  if [ -n "$pfx" ]; then
    [ -f "$pfx" ] || { echo "no certificate at SELVORA_SIGN_PFX='$pfx'" >&2; return 1; }
    [ -n "${SELVORA_SIGN_PASSWORD+set}" ] || { echo "SELVORA_SIGN_PFX needs SELVORA_SIGN_PASSWORD" >&2; return 1; }
  else
    [ -f "$module" ] || { echo "no PKCS#11 module at SELVORA_SIGN_PKCS11_MODULE='$module'" >&2; return 1; }
    [[ "${SELVORA_SIGN_KEY:-}" == pkcs11:* ]] ||
      { echo "SELVORA_SIGN_PKCS11_MODULE needs SELVORA_SIGN_KEY, a pkcs11: URI" >&2; return 1; }
    [[ "${SELVORA_SIGN_CERT:-}" == pkcs11:* ]] || [ -f "${SELVORA_SIGN_CERT:-}" ] ||
      { echo "SELVORA_SIGN_PKCS11_MODULE needs SELVORA_SIGN_CERT, a PEM file or a pkcs11: URI" >&2; return 1; }
  fi
}

# authenticode_sign FILE DESCRIPTION: signs FILE in place when a key is
# configured (DESCRIPTION is what Windows shows as the signed program's name),
# time-stamped when a server is named; does nothing otherwise.
authenticode_sign() {
  local file=$1 description=$2 key=() secret= stamp=()
  if [ -n "${SELVORA_SIGN_PFX:-}" ]; then
    key=(-pkcs12 "$SELVORA_SIGN_PFX")
    secret=$SELVORA_SIGN_PASSWORD
  elif [ -n "${SELVORA_SIGN_PKCS11_MODULE:-}" ]; then
    key=(-pkcs11module "$SELVORA_SIGN_PKCS11_MODULE" -key "$SELVORA_SIGN_KEY")
    if [[ "$SELVORA_SIGN_CERT" == pkcs11:* ]]; then key+=(-pkcs11cert "$SELVORA_SIGN_CERT"); else key+=(-certs "$SELVORA_SIGN_CERT"); fi
    secret=${SELVORA_SIGN_PIN:-}
  else
    return 0
  fi
  [ -z "${SELVORA_SIGN_TIMESTAMP:-}" ] || stamp=(-ts "$SELVORA_SIGN_TIMESTAMP")
  rm -f "$file.signed"
  # The secret is read from standard input by its file name: Debian 12's
  # osslsigncode 2.5 takes no "-" for it.
  "${SELVORA_OSSLSIGNCODE:-osslsigncode}" sign "${key[@]}" ${secret:+-readpass /dev/stdin} -h sha256 \
    -n "$description" "${stamp[@]}" -in "$file" -out "$file.signed" <<<"$secret" >&2 ||
    { rm -f "$file.signed"; return 1; }
  mv "$file.signed" "$file"
}
