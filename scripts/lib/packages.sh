# Shared by the scripts that install the Debian packages they need; source it.

# install_missing PACKAGE...
#   Installs with apt-get those of the named Debian packages that are not
#   installed yet, through sudo when not root; says which. Does nothing (and
#   asks apt nothing) when all are there. Returns apt-get's status.
install_missing() {
  local p missing=() sudo=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq &&
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
