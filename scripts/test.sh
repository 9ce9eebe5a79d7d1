#!/usr/bin/env bash
# Builds and runs every test: the whole program with its tests, the Qt-free layers again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the Windows cross build of the Qt-free layers
# with their tests, the command line and the window run under Wine, a short run of each fuzz target over its
# seed corpus, and the Debian package and Windows zip with their contents checked. Warnings are
# errors when CI=true.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib.sh"
need_packages "${BASE_PACKAGES[@]}" "${QT_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${FONT_PACKAGES[@]}" \
    "${WINE_PACKAGES[@]}" "${WINDOW_CHECK_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"

jobs=$(nproc)
werror=OFF
[ "${CI:-}" = true ] && werror=ON
fuzz_seconds=${BFR_FUZZ_SECONDS:-20}
# Each build is a preset of CMakePresets.json, in build/<preset>; this script adds only the flags
# known at run time (warnings as errors, Debian's hardening flags) on top.
cd "$root"
out="$root/build"
passed=0
failed=0

# run_ctest PRESET: runs one build's tests and adds them to the totals, read from ctest's JUnit
# file and counted as ctest's own summary counts them: a test that ran and passed or skipped
# itself on purpose (a SKIP_ property) passed; one that failed or could not run (e.g. its program
# was not built) failed; a disabled test is neither. No test in the file counts as one failure.
run_ctest() {
    local junit="$out/$1/ctest-results.xml" rc=0 counts p f
    rm -f "$junit"
    ctest --preset "$1" --parallel "$jobs" --output-junit "$junit" || rc=$?
    # Each <testcase> has its status; one that did not run has a <skipped> line with the reason.
    counts=$(awk '/<testcase .*status="run"/ { passed++ }
                  /<testcase .*status="fail"/ { failed++ }
                  /<skipped message="SKIP_/ { passed++; next }
                  /<skipped / { failed++ }
                  END { print passed + 0, failed + 0 }' "$junit" 2>/dev/null || echo "0 0")
    read -r p f <<<"$counts"
    if [ $((p + f)) -eq 0 ]; then
        echo "no test results in $junit" >&2
        failed=$((failed + 1))
        return 1
    fi
    passed=$((passed + p))
    failed=$((failed + f))
    return $rc
}

# run_window_check BUILD PREFIX: works the Windows window under Wine on a virtual display, each
# of its rows added to the totals.
run_window_check() {
    local build=$1 log rc=0 p f
    log="$build/wine-logs/window-check.log"
    mkdir -p "$build/wine-logs"
    WINEPREFIX=$2 "$root/scripts/wine_window_check.sh" "$build/win32_window/bms-folder-renamer.exe" \
        "$build/win32_window/window_probe.exe" "$out/test/window/drag_source" \
        "$build/cli/bms-folder-renamer-cli.exe" 2>&1 | tee "$log" || rc=$?
    read -r p f < <(sed -n 's/^\([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p' "$log" | tail -n 1)
    if [ -z "${p:-}" ]; then
        echo "the window check ended without its totals (exit status $rc), see $log"
        failed=$((failed + 1))
        status=1
        return
    fi
    passed=$((passed + p))
    failed=$((failed + f))
    if [ "$f" -gt 0 ] || [ "$rc" -ne 0 ]; then
        status=1
    fi
}

# run_wine_tests DIR PREFIX: runs each GoogleTest program of a Windows build under Wine in the
# prefix and adds its rows to the totals; a program that ends without its summary counts as one
# failure.
run_wine_tests() {
    local build=$1 prefix=$2 program name log rc=0 p s f programs
    rm -rf "$prefix"/drive_c/users/*/Temp/bfr-test-*
    programs=$(find "$build/tests" -name '*.exe' 2>/dev/null | sort)
    if [ -z "$programs" ]; then
        echo "no Windows test program was built in $build/tests" >&2
        failed=$((failed + 1))
        status=1
        return
    fi
    mkdir -p "$build/wine-logs"
    while IFS= read -r program; do
        name=$(basename "$program" .exe)
        log="$build/wine-logs/$name.log"
        for _ in 1 2; do
            rc=0
            (wine_prefix "$prefix" && cd "$build" && timeout 600 wine "$program" --gtest_color=no) \
                >"$log" 2>&1 || rc=$?
            sed -i 's/\r$//' "$log" # the lines of a Windows program end in CR LF
            # A program started just as the previous one's wineserver shuts down is refused before
            # it runs ("wine client error: ... recvmsg"): it never began, so it is started again
            # once. A program that began has printed its first line and is never run twice.
            if grep -q '^\[==========\]' "$log" || ! grep -q '^wine client error' "$log"; then
                break
            fi
            echo "wine $name: refused by the wineserver before it began; started again"
        done
        p=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\.$/\1/p' "$log" | tail -n 1)
        s=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\?, listed below:$/\1/p' "$log" | tail -n 1)
        f=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below:$/\1/p' "$log" | tail -n 1)
        if [ -z "$p" ]; then
            echo "wine $name: ended without a summary (exit status $rc), see $log"
            tail -n 20 "$log"
            failed=$((failed + 1))
            status=1
            continue
        fi
        echo "wine $name: $p passed, ${s:-0} skipped, ${f:-0} failed"
        # Each skipped or failed row with its reason, from the run's own lines.
        awk '/^\[ RUN      \]/ { test = $4 }
             /: Skipped$/ { getline reason; print "  skipped " test ": " reason }
             /^\[  FAILED  \] .*\([0-9]+ ms\)$/ { sub(/,$/, "", $4); print "  FAILED  " $4 }' "$log"
        passed=$((passed + p))
        if [ "${f:-0}" -gt 0 ] || [ "$rc" -ne 0 ]; then
            failed=$((failed + ${f:-0}))
            [ "${f:-0}" -gt 0 ] || failed=$((failed + 1))
            status=1
            echo "  (the failures in full: $log)"
        fi
    done <<<"$programs"
}

# check WHAT COMMAND...: one check, added to the totals.
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
        passed=$((passed + 1))
    else
        echo "FAILED: $what" >&2
        failed=$((failed + 1))
        status=1
    fi
}

# holds_all LISTING PATH...: the listing (one path a line) holds every path.
holds_all() {
    local listing=$1 path missing=0
    shift
    for path in "$@"; do
        grep -qxF -- "$path" <<<"$listing" || {
            echo "missing: $path" >&2
            missing=1
        }
    done
    return $missing
}

# prints_version VERSION COMMAND...: the command prints a line with the version and succeeds.
prints_version() {
    local version=$1 output
    shift
    output=$(timeout 15 "$@" 2>&1) || {
        echo "$* failed: $output" >&2
        return 1
    }
    echo "$output"
    grep -qF -- "$version" <<<"$output"
}

status=0
stage_name=
stage_start=$SECONDS
stage_times=()
# end_stage: notes how long the running stage took.
end_stage() {
    [ -z "$stage_name" ] || stage_times+=("$(printf '%5ds  %s' $((SECONDS - stage_start)) "$stage_name")")
}
step() {
    end_stage
    echo
    echo "==> $*"
    stage_name=$*
    stage_start=$SECONDS
}

step "Build and test everything"
# With Debian's hardening flags, as the package is built: the last stage packages this build.
debian_cmake_flags
cmake --preset test -DBFR_WERROR=$werror "${DEBIAN_CMAKE_FLAGS[@]}" >/dev/null
cmake --build --preset test --parallel "$jobs"
run_ctest test || status=1

step "Qt-free layers under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset sanitize -DBFR_WERROR=$werror >/dev/null
cmake --build --preset sanitize --parallel "$jobs"
run_ctest sanitize || status=1

step "Windows cross build (mingw-w64): its tests, the command line and the window under Wine"
# GoogleTest comes from Debian's sources (/usr/src/googletest), built with the same compiler.
if cmake --preset mingw -DBFR_WERROR=$werror >/dev/null &&
    cmake --build --preset mingw --parallel "$jobs"; then
    passed=$((passed + 1))
    (wine_prefix "$out/wine-prefix") || status=1
    run_wine_tests "$out/mingw" "$out/wine-prefix"
    check "Windows command line under Wine on Japanese names" env WINEPREFIX="$out/wine-prefix" \
        "$root/scripts/wine_cli_check.sh" "$out/mingw/cli/bms-folder-renamer-cli.exe"
    run_window_check "$out/mingw" "$out/wine-prefix"
else
    echo "Windows cross build failed" >&2
    failed=$((failed + 1))
    status=1
fi

step "Fuzz targets, ${fuzz_seconds}s each over the seed corpus"
if cmake --preset fuzz -DBFR_WERROR=$werror >/dev/null &&
    cmake --build --preset fuzz --parallel "$jobs"; then
    for target in "$root"/fuzz/corpus/*/; do
        name=$(basename "$target")
        work="$out/fuzz/corpus-$name"
        mkdir -p "$work"
        if "$out/fuzz/fuzz/$name" -max_total_time="$fuzz_seconds" -print_final_stats=0 \
            "$work" "$target" >"$out/fuzz/$name.log" 2>&1; then
            echo "fuzz $name: no crash in ${fuzz_seconds}s"
            passed=$((passed + 1))
        else
            tail -n 40 "$out/fuzz/$name.log"
            failed=$((failed + 1))
            status=1
        fi
    done
else
    echo "fuzz build failed" >&2
    failed=$((failed + 1))
    status=1
fi

step "Debian package and Windows zip"
packages="$out/packages"
rm -f "$packages"/*.deb "$packages"/*.zip
# The packages come from the builds tested above.
if BFR_DEB_BUILD="$out/test" BFR_WINDOWS_BUILD="$out/mingw" "$root/scripts/package.sh" "$packages"; then
    passed=$((passed + 1))
    version=$(sed -n 's/^project(bms_folder_renamer VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
    deb=$(find "$packages" -name "bms-folder-renamer_${version}_*.deb")
    zip="$packages/bms-folder-renamer_${version}_windows-x64.zip"
    metainfo=usr/share/metainfo/io.github.bmsfolderrenamer.BmsFolderRenamer.metainfo.xml
    check "the package holds both programs, the desktop entry, the icon, the metadata and the manuals" \
        holds_all "$(dpkg -c "$deb" | awk '{ print $6 }')" \
        ./usr/bin/bms-folder-renamer ./usr/bin/bms-folder-renamer-cli \
        ./usr/share/applications/bms-folder-renamer.desktop \
        ./usr/share/icons/hicolor/scalable/apps/bms-folder-renamer.svg "./$metainfo" \
        ./usr/share/man/man1/bms-folder-renamer-cli.1.gz \
        ./usr/share/man/man1/bms-folder-renamer.1.gz \
        ./usr/share/doc/bms-folder-renamer/copyright \
        ./usr/share/doc/bms-folder-renamer/changelog.gz
    extracted=$(mktemp -d)
    dpkg -x "$deb" "$extracted"
    check "the packaged command line runs" \
        prints_version "$version" "$extracted/usr/bin/bms-folder-renamer-cli" --version
    check "the packaged window runs" prints_version "$version" \
        env QT_QPA_PLATFORM=offscreen "$extracted/usr/bin/bms-folder-renamer" --version
    check "the AppStream metadata is valid" appstreamcli validate --no-net "$extracted/$metainfo"
    rm -rf "$extracted"
    check "the zip holds the window, the command line and their README" \
        holds_all "$(unzip -Z1 "$zip")" \
        "bms-folder-renamer_${version}_windows-x64/bms-folder-renamer.exe" \
        "bms-folder-renamer_${version}_windows-x64/bms-folder-renamer-cli.exe" \
        "bms-folder-renamer_${version}_windows-x64/README.txt"
    ls -l "$packages"
else
    echo "packaging failed" >&2
    failed=$((failed + 1))
    status=1
fi
end_stage

echo
echo "stage times:"
printf '%s\n' "${stage_times[@]}"
printf '%5ds  all\n' "$SECONDS"
echo "all: $passed passed, $failed failed"
exit $status
