#!/usr/bin/env bash
# Builds the packages into build/packages/ (or the folder given):
#  - bms-folder-renamer_<version>_<arch>.deb: both programs for Debian, built with Debian's
#    hardening flags, checked with lintian;
#  - bms-folder-renamer_<version>_windows-x64.zip: the window and the command line for Windows,
#    cross-built with mingw-w64 and linked statically, so they need no DLL beside them.
# Set BFR_PACKAGE_ONLY=deb or =zip to build only one of them. BFR_DEB_BUILD and BFR_WINDOWS_BUILD
# name existing build folders to package instead of making new ones (the test command passes its
# own, made with the same flags).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib.sh"
only=${BFR_PACKAGE_ONLY:-}
packages=("${BASE_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}")
[ "$only" = zip ] || packages+=("${QT_PACKAGES[@]}")
[ "$only" = deb ] || packages+=(mingw-w64 g++-mingw-w64-x86-64-posix)
need_packages "${packages[@]}"

out=${1:-"$root/build/packages"}
mkdir -p "$out"
out=$(cd "$out" && pwd)
jobs=$(nproc)
werror=OFF
[ "${CI:-}" = true ] && werror=ON
# Files and folders in the packages get the usual permissions whatever the caller's umask.
umask 022

# version: the project's version, as CMake has it.
version=$(sed -n 's/^project(bms_folder_renamer VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")

if [ "$only" != zip ]; then
    build=${BFR_DEB_BUILD:-}
    if [ -z "$build" ]; then
        build="$root/build/package-deb"
        debian_cmake_flags
        (cd "$root" && cmake --preset package-deb -DBFR_WERROR=$werror "${DEBIAN_CMAKE_FLAGS[@]}" \
            >/dev/null)
    fi
    cmake --build "$build" --parallel "$jobs" \
        --target bms-folder-renamer bms-folder-renamer-cli bfr_package_files
    (cd "$build" && cpack -G DEB -B "$out" >/dev/null)
    rm -rf "$out/_CPack_Packages"
    deb="$out/bms-folder-renamer_${version}_$(dpkg --print-architecture).deb"
    [ -f "$deb" ] || {
        echo "error: cpack made no $deb" >&2
        exit 1
    }
    echo "built $deb ($(stat -c %s "$deb") bytes)"
    # Errors fail the build; warnings and notes are shown.
    lintian --display-info --fail-on error "$deb"
fi

if [ "$only" != deb ]; then
    build=${BFR_WINDOWS_BUILD:-}
    if [ -z "$build" ]; then
        build="$root/build/package-windows"
        (cd "$root" && cmake --preset package-windows -DBFR_WERROR=$werror >/dev/null)
    fi
    # The programs and their README side by side at the top of the zip.
    cmake -S "$root" -B "$build" -DCMAKE_INSTALL_BINDIR=. >/dev/null
    cmake --build "$build" --parallel "$jobs" --target bms-folder-renamer bms-folder-renamer-cli
    for exe in "$build/win32_window/bms-folder-renamer.exe" "$build/cli/bms-folder-renamer-cli.exe"; do
        # Statically linked: only DLLs that every Windows has.
        dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | sort -u)
        foreign=$(grep -viE '^(kernel32|msvcrt|user32|gdi32|comctl32|advapi32|shell32|ole32|ws2_32|ucrtbase|api-ms-win-.*)\.dll$' \
            <<<"$dlls" || true)
        if [ -n "$foreign" ]; then
            echo "error: $exe needs DLLs that Windows lacks: $foreign" >&2
            exit 1
        fi
        echo "$(basename "$exe") needs only: $(echo $dlls)"
    done
    (cd "$build" && cpack -G ZIP -B "$out" >/dev/null)
    rm -rf "$out/_CPack_Packages"
    zip="$out/bms-folder-renamer_${version}_windows-x64.zip"
    [ -f "$zip" ] || {
        echo "error: cpack made no $zip" >&2
        exit 1
    }
    echo "built $zip ($(stat -c %s "$zip") bytes)"
fi
