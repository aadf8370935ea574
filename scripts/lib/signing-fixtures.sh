# Throwaway keys for the installer leg's signatures, made in a private folder
# at test time and gone with it: a code-signing certificate (as a PKCS#12
# file and on a software PKCS#11 token) and a local time-stamp authority on
# the loopback interface; and Debian 12's own osslsigncode, to sign with it
# too. Source it; needs openssl, softhsm2, libengine-pkcs11-openssl and
# python3.

# signing_certificates DIR: DIR/cert.pem and key.pem (code signing, valid for
# a day), DIR/cert.pfx (the same, password "wegwerf"), and DIR/tsa.pem,
# tsa.key (time stamping) with DIR/tsa.cnf, the configuration of openssl's ts.
signing_certificates() {
  local dir=$1
  openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Selvora Testsignatur" \
    -addext extendedKeyUsage=codeSigning -keyout "$dir/key.pem" -out "$dir/cert.pem" 2>/dev/null &&
    openssl pkcs12 -export -inkey "$dir/key.pem" -in "$dir/cert.pem" -out "$dir/cert.pfx" -passout pass:wegwerf &&
    openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Selvora Testzeitstempel" \
      -addext "extendedKeyUsage=critical,timeStamping" -addext "keyUsage=critical,digitalSignature" \
      -keyout "$dir/tsa.key" -out "$dir/tsa.pem" 2>/dev/null &&
    cat >"$dir/tsa.cnf" <<CNF
[ tsa ]
default_tsa = test_tsa
[ test_tsa ]
serial = $dir/tsa.serial
crypto_device = builtin
signer_cert = $dir/tsa.pem
signer_key = $dir/tsa.key
certs = $dir/tsa.pem
signer_digest = sha256
default_policy = 1.3.6.1.4.1.99999.1
digests = sha256, sha384, sha512
accuracy = secs:1
ordering = yes
tsa_name = yes
ess_cert_id_chain = no
ess_cert_id_alg = sha256
CNF
}

# signing_token DIR: a software PKCS#11 token "selvora" (softhsm2, kept in
# DIR) holding DIR/key.pem as object "codesign", PIN 1234. Sets
# SOFTHSM2_CONF for this shell and its children.
signing_token() {
  local dir=$1
  mkdir -p "$dir/tokens" &&
    printf 'directories.tokendir = %s\nobjectstore.backend = file\nlog.level = ERROR\n' "$dir/tokens" >"$dir/softhsm2.conf" &&
    export SOFTHSM2_CONF=$dir/softhsm2.conf &&
    softhsm2-util --init-token --free --label selvora --so-pin 87654321 --pin 1234 >/dev/null &&
    openssl pkcs8 -topk8 -nocrypt -in "$dir/key.pem" -out "$dir/key.p8" &&
    softhsm2-util --import "$dir/key.p8" --token selvora --label codesign --id 01 --pin 1234 >/dev/null &&
    rm -f "$dir/key.p8"
}
SIGNING_PKCS11_MODULE=/usr/lib/softhsm/libsofthsm2.so

# tsa_start DIR: the time-stamp authority (scripts/lib/tsa.py) on 127.0.0.1,
# stopping by itself after ten minutes; sets TSA_PID and TSA_URL once it
# listens (waits at most 20 s for that). Stop it with tsa_stop. Needs
# scripts/lib/display.sh (wait_until).
tsa_start() {
  local dir=$1
  rm -f "$dir/tsa.port"
  python3 scripts/lib/tsa.py "$dir/tsa.cnf" "$dir/tsa.port" 600 2>"$dir/tsa.log" &
  TSA_PID=$!
  wait_until 20 '[ -s "$dir/tsa.port" ] || ! kill -0 "$TSA_PID" 2>/dev/null'
  [ -s "$dir/tsa.port" ] || { cat "$dir/tsa.log"; return 1; }
  TSA_URL=http://127.0.0.1:$(cat "$dir/tsa.port")/
}
tsa_stop() {
  [ -n "${TSA_PID:-}" ] || return 0
  kill "$TSA_PID" 2>/dev/null
  wait "$TSA_PID" 2>/dev/null
  TSA_PID=
}

# signature_verified FILE DIR LOG [OSSLSIGNCODE]: osslsigncode (the one on
# PATH, or the one named) accepts FILE's signature, made with DIR's
# code-signing certificate (trusted for this check only: the chain to a real
# root is not what is tested here), and its time stamp, made by DIR's
# authority (2.5 names the authority as the stamp's issuer, later ones as the
# subject of its certificate). LOG keeps osslsigncode's words.
signature_verified() {
  local file=$1 dir=$2 log=$3 program=${4:-osslsigncode}
  "$program" verify -in "$file" -CAfile "$dir/cert.pem" -TSA-CAfile "$dir/tsa.pem" >"$log" 2>&1 &&
    grep -q "Subject: /CN=Selvora Testsignatur" "$log" &&
    grep -qE "(Subject|Issuer) *: /CN=Selvora Testzeitstempel" "$log" &&
    grep -qi "^Timestamp Server Signature verification: ok" "$log"
}

# osslsigncode_of_debian12 DIR: prints the path of an osslsigncode 2.5-4,
# Debian 12's own release: the installed one when it is that version,
# otherwise the package's program, fetched with apt-get download and unpacked
# into DIR once (later calls find it there). It runs with the installed
# libraries (OpenSSL 3, libcurl 4), which both versions take. Returns 1 with
# apt's words on stderr when the package cannot be had.
OSSLSIGNCODE_DEBIAN12=2.5-4
osslsigncode_of_debian12() {
  local dir=$1 program=$1/usr/bin/osslsigncode
  if [ "$(dpkg-query -W -f='${Version}' osslsigncode 2>/dev/null)" = "$OSSLSIGNCODE_DEBIAN12" ]; then
    command -v osslsigncode
    return
  fi
  if [ ! -x "$program" ]; then
    rm -rf "$dir" && mkdir -p "$dir" || return 1
    (cd "$dir" && apt-get download -q "osslsigncode=$OSSLSIGNCODE_DEBIAN12" >download.log 2>&1) &&
      dpkg-deb -x "$dir"/osslsigncode_*.deb "$dir" ||
      { cat "$dir/download.log" >&2; return 1; }
  fi
  echo "$program"
}

# osslsigncode_version PROGRAM: the version the program says it is ("2.5").
osslsigncode_version() { "$1" --version 2>/dev/null | sed -n '1s/^osslsigncode \([^,]*\),.*/\1/p'; }
