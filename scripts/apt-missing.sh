# Sourced by the set-up scripts. `install_missing LABEL PACKAGE...` installs
# with apt-get, through sudo when not root, those of the Debian packages that
# are not installed yet; extra apt-get options come from APT_INSTALL_OPTIONS.
install_missing() {
  local label=$1 pkg
  shift
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  ((${#missing[@]})) || return 0
  echo "$label: installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  # shellcheck disable=SC2086 # the options are words of their own
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq ${APT_INSTALL_OPTIONS:-} "${missing[@]}"
}
