# Sourced by scripts/run, scripts/test and .ci/run. Leaves the shell in the repository's root.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

jobs=$(getconf _NPROCESSORS_ONLN)

# Chromium, inside Qt WebEngine, refuses to start its sandbox as root.
if ((EUID == 0)); then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

# Installs whatever scripts/packages.txt lists and this system lacks.
install_packages() {
    if ! command -v apt-get >/dev/null; then
        echo "Not a Debian system: install the equivalents of scripts/packages.txt yourself." >&2
        return
    fi

    local package missing=() as_root=()
    for package in $(sed 's/#.*//' scripts/packages.txt); do
        [[ $(dpkg-query -Wf '${db:Status-Status}\n' "$package" 2>/dev/null) == installed* ]] ||
            missing+=("$package")
    done
    ((${#missing[@]})) || return 0

    echo "Installing ${missing[*]}"
    ((EUID == 0)) || as_root=(sudo)
    "${as_root[@]}" apt-get update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends "${missing[@]}"
}

# build <preset> [<argument of cmake --build>...]
build() {
    cmake --preset "$1"
    cmake --build --preset "$@"
}
