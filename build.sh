#!/usr/bin/env bash
# Set-up, build, run and test Zarnvale.
#   ./build.sh run    install what is missing, build the program and its databases, start it
#   ./build.sh test   install what is missing, build, run every test headless
#   ./build.sh build  install what is missing and build everything, the tests included
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(g++ make cmake ninja-build pkg-config qt6-base-dev libqt6sql6-sqlite qt6-translations-l10n
          zlib1g-dev libgtest-dev sqlite3 libsqlite3-dev poppler-utils fonts-noto-cjk fonts-arphic-gkai00mp xvfb xauth imagemagick
          libxlsxwriter-dev unzip locales)

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    # Installing needs root: a user other than root goes through sudo, and without sudo is told
    # what to install instead of failing on a command that is not there.
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "Missing packages: ${missing[*]}" >&2
            echo "Installing them needs root or sudo, and sudo is not installed. As root, run" >&2
            echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
            echo "then run $0 ${ACTION} again." >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure() {
    install_missing
    cmake -S . -B build -G Ninja
}

# Ninja runs two more jobs than there are cores unless CMAKE_BUILD_PARALLEL_LEVEL sets the number,
# and the tests run CTEST_PARALLEL_LEVEL at a time, else one per core.
build() {
    configure
    cmake --build build
}

ACTION="${1:-}"
case "$ACTION" in
    build)
        build
        ;;
    run)
        # Only what the window needs: the program and the databases beside it, not the tests.
        configure
        cmake --build build --target zarnvale databases
        exec ./build/bin/zarnvale
        ;;
    test)
        build
        export QT_QPA_PLATFORM=offscreen
        ctest --test-dir build --output-on-failure --parallel "${CTEST_PARALLEL_LEVEL:-$(nproc)}"
        ;;
    *)
        echo "usage: $0 run|test|build" >&2
        exit 2
        ;;
esac
