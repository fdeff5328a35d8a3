# Sourced by scripts/run, scripts/test and .ci/run. Leaves the shell in the repository's root.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

jobs=$(getconf _NPROCESSORS_ONLN)

# Chromium, inside Qt WebEngine, refuses to start its sandbox as root.
if ((EUID == 0)); then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

# install_packages <list>...: installs what the lists name and this system lacks. Quiet when
# nothing is missing. Without root or sudo, it says what root must install and stops the script.
install_packages() {
    if ! command -v apt-get >/dev/null; then
        echo "Not a Debian system: install the equivalents of $* yourself." >&2
        return
    fi

    local package missing=() as_root=()
    for package in $(sed 's/#.*//' "$@"); do
        [[ $(dpkg-query -Wf '${db:Status-Status}\n' "$package" 2>/dev/null) == installed* ]] ||
            missing+=("$package")
    done
    ((${#missing[@]})) || return 0

    if ((EUID != 0)); then
        # Asks for the password once, for both commands below.
        if ! command -v sudo >/dev/null || ! sudo -v; then
            echo "This system lacks packages that only root can install. As root, run" >&2
            echo "    apt-get install --no-install-recommends ${missing[*]}" >&2
            echo "and then $0 again." >&2
            exit 1
        fi
        as_root=(sudo)
    fi
    echo "Installing ${missing[*]}"
    "${as_root[@]}" apt-get update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends "${missing[@]}"
}

# configure <preset> [<NAME>=<VALUE>...]: configures the preset's build folder when that has not
# been done, or when its cache lacks one of the settings given. Once it is configured, ninja runs
# CMake by itself whenever a CMakeLists.txt changes.
configure() {
    local preset=$1 folder=build setting
    shift
    [[ $preset == default ]] || folder=build-$preset
    local settings=("$@")
    # The presets take warnings as errors from this variable.
    [[ -z ${CI:-} ]] || settings+=("VEXLO_WERROR=$CI")

    if [[ -f $folder/build.ninja ]]; then
        for setting in "${settings[@]}"; do
            grep -qx "${setting%%=*}:[A-Z]*=${setting#*=}" "$folder/CMakeCache.txt" ||
                { cmake --preset "$preset" "${settings[@]/#/-D}"; return; }
        done
    else
        cmake --preset "$preset" "${settings[@]/#/-D}"
    fi
}

# build <preset> [<argument of cmake --build>...]: says nothing when all is up to date.
build() {
    cmake --build --preset "$@" |
        sed -Eu '/^\[[0-9]+\/[0-9]+\] Re-checking globbed directories\.\.\.$/d; /^ninja: no work to do\.$/d'
}

# run_tests <preset> [<argument of ctest>...]: runs the tests, and ends with the reasons of those
# that were skipped.
run_tests() {
    local preset=$1 folder=build status=0
    shift
    [[ $preset == default ]] || folder=build-$preset
    local log=$folder/Testing/Temporary/LastTest.log
    rm -f "$log"
    ctest --preset "$preset" --parallel "$jobs" "$@" || status=$?
    [[ -f $log ]] && awk '
        /^[0-9]+\/[0-9]+ Testing: / { reason = "" }
        /: Skipped$/ { getline reason }
        /^Skip regular expression found in output/ {
            count[reason == "" ? "(no reason given)" : reason]++
            total++
        }
        END {
            if (!total) exit
            printf "\nWhy %d test%s skipped:\n", total, total == 1 ? " was" : "s were"
            fflush()
            for (reason in count) printf "%7d  %s\n", count[reason], reason | "sort -rn"
        }' "$log"
    return "$status"
}
