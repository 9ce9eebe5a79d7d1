# Shared by the set-up scripts: installs the Debian packages a step needs when they are missing.

# need_packages PKG...: installs the missing ones with apt-get (as root, or through sudo).
need_packages() {
    if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
        echo "note: not a Debian system; make sure these (or their equivalents) are installed: $*" >&2
        return 0
    fi
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null 2>&1 || {
            echo "error: please install as root: apt-get install ${missing[*]}" >&2
            return 1
        }
        sudo=(sudo)
    fi
    echo "Installing Debian packages: ${missing[*]}" >&2
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
}

# The packages every build needs.
BASE_PACKAGES=(cmake make g++ pkg-config nlohmann-json3-dev)
QT_PACKAGES=(qt6-base-dev libgl-dev)
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
               mingw-w64 g++-mingw-w64-x86-64-posix)
FONT_PACKAGES=(fonts-ipafont-gothic)
# Making and checking the Debian package and the Windows zip.
PACKAGE_PACKAGES=(dpkg-dev lintian appstream zip unzip)
# debian_cmake_flags: sets DEBIAN_CMAKE_FLAGS to CMake options with Debian's compiler and linker
# flags and every hardening feature (fortify, stack protector, relro, bindnow, PIE), as the Debian
# package is built.
debian_cmake_flags() {
    local flags=(env DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get)
    DEBIAN_CMAKE_FLAGS=(
        "-DCMAKE_CXX_FLAGS=$("${flags[@]}" CPPFLAGS) $("${flags[@]}" CXXFLAGS)"
        "-DCMAKE_EXE_LINKER_FLAGS=$("${flags[@]}" LDFLAGS)"
    )
}
# The Windows tests under Wine.
WINE_PACKAGES=(wine wine64 locales googletest)
# The Windows window under Wine on a virtual display: the display, the keys and the pictures, and
# Wine's own Marlett font, which draws the caption buttons.
WINDOW_CHECK_PACKAGES=(xvfb xauth xdotool imagemagick fonts-wine)

# as_root COMMAND...: runs a command as root (directly, or through sudo).
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "error: please run as root: $*" >&2
        return 1
    fi
}

# need_locale NAME: makes sure the locale (e.g. ja_JP.UTF-8) exists, generating it when missing.
need_locale() {
    local name=$1 normal
    # locale -a spells "ja_JP.UTF-8" as "ja_JP.utf8".
    normal=$(printf '%s' "$name" | sed 's/\.UTF-8$/.utf8/; s/\.utf-8$/.utf8/')
    locale -a 2>/dev/null | grep -qx "$normal" && return 0
    echo "Generating the locale $name" >&2
    as_root localedef -i "${name%%.*}" -f UTF-8 "$name"
}

# wine_prefix DIR: exports what Wine needs to run the programs quietly in the prefix DIR, which
# is made on first use. Japanese names need a UTF-8 locale; ja_JP also gives the programs code
# page 932 as the ANSI code page, as on a Japanese Windows. Call it in a subshell to keep the
# caller's own environment.
wine_prefix() {
    need_locale ja_JP.UTF-8
    export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=ja_JP.UTF-8
    unset LC_ALL DISPLAY
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        mkdir -p "$WINEPREFIX"
        echo "Making the Wine prefix $WINEPREFIX" >&2
        wineboot -i >/dev/null 2>&1 || true
        wineserver -w
        [ -f "$WINEPREFIX/system.reg" ] || {
            echo "error: wineboot made no prefix in $WINEPREFIX" >&2
            return 1
        }
    fi
}

# wine_window_prefix: readies the prefix that wine_prefix chose for windows on a display without a
# window manager: the Japanese UI fonts mapped to the IPA fonts (none of them exists here, and
# without them Japanese texts show as boxes), Marlett for the caption buttons, and Wine's X11
# driver told not to wait for a window manager (without one, keys would go nowhere and every
# hidden window would cost seconds).
wine_window_prefix() {
    local reg font fonts="$WINEPREFIX/drive_c/windows/Fonts"
    reg=$(mktemp --suffix=.reg)
    {
        printf 'Windows Registry Editor Version 5.00\r\n\r\n'
        printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
        for font in "ＭＳ Ｐゴシック" "MS PGothic" "MS UI Gothic" "ＭＳ ＵＩ Ｇｏｔｈｉｃ" "MS Shell Dlg" \
            "MS Shell Dlg 2" "Meiryo UI" "Yu Gothic UI"; do
            printf '"%s"="IPAPGothic"\r\n' "$font"
        done
        for font in "ＭＳ ゴシック" "MS Gothic"; do
            printf '"%s"="IPAGothic"\r\n' "$font"
        done
        printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n'
        # 96 dpi, the size the window is designed at.
        printf '\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"LogPixels"=dword:00000060\r\n'
    } | iconv -f UTF-8 -t UTF-16 >"$reg"
    wine regedit /S "$(winepath -w "$reg")" >/dev/null 2>&1
    wineserver -w
    rm -f "$reg"
    mkdir -p "$fonts"
    [ -f "$fonts/marlett.ttf" ] || cp /usr/share/wine/fonts/marlett.ttf "$fonts/" 2>/dev/null || true
}
