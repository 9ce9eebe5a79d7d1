#!/usr/bin/env bash
# Runs the Windows command line (bms-folder-renamer-cli.exe) under Wine on a small tree of
# charts in folders with Japanese names, written in code page 932 with CR LF as charts are:
# a dry run (from arguments, from a folder, from standard input and from a list piped from
# cmd.exe, with and without a console), --apply with its log, and --undo from that log, after which the tree must
# be back exactly as it was.
#   scripts/wine_cli_check.sh [PROGRAM.exe]   (default: build/mingw/cli/bms-folder-renamer-cli.exe)
# WINEPREFIX chooses the Wine prefix (default build/wine-prefix, made on first use).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib.sh"
need_packages "${WINE_PACKAGES[@]}"

program=$(realpath "${1:-$root/build/mingw/cli/bms-folder-renamer-cli.exe}")
[ -f "$program" ] || {
    echo "error: no program at $program" >&2
    exit 2
}
wine_prefix "${WINEPREFIX:-$root/build/wine-prefix}"

work=$(mktemp -d "${TMPDIR:-/tmp}/bfr-wine-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
mkdir -p "$tree"

chart() { # folder file artist title
    mkdir -p "$tree/$1"
    printf '#PLAYER 1\r\n#ARTIST %s\r\n#GENRE ピアノ\r\n#TITLE %s\r\n#PLAYLEVEL 7\r\n#BPM 150\r\n' \
        "$3" "$4" | iconv -f UTF-8 -t CP932 >"$tree/$1/$2"
}
chart 曲 譜面.bms 山田太郎 春の雨
chart フォルダ２ song.bme さくら "夜明け/R"
# Gives its folder the name the first chart's folder takes first: refused, never replaced.
chart 別の曲 a.bms 山田太郎 春の雨
printf 'メモ\r\n' | iconv -f UTF-8 -t CP932 >"$tree/曲/メモ.txt"
charts=(曲/譜面.bms フォルダ２/song.bme 別の曲/a.bms)

# Every entry of the tree with its kind, and each file's checksum.
listing() {
    (cd "$tree" && find . -mindepth 1 -printf '%y %p\n' | LC_ALL=C sort &&
        find . -type f -exec sha256sum {} + | LC_ALL=C sort -k 2)
}

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# expect_status WANT GOT WHAT
expect_status() {
    [ "$2" -eq "$1" ] || fail "$3: exit status $2, expected $1"
}
# expect_line FILE TEXT: FILE holds a line equal to TEXT.
expect_line() {
    grep -qxF -- "$2" "$1" || {
        fail "$1 has no line: $(printf '%q' "$2")"
        sed 's/^/    /' "$1" >&2
    }
}
# expect_rename_line FILE TEXT: FILE holds a line that is TEXT, a tab and a folder's identity
# (VOLUME:FILE, its numbers the system's own).
expect_rename_line() {
    # Through the environment: awk -v would take the escaped backslashes for escapes.
    prefix="$2$tab" awk 'index($0, ENVIRON["prefix"]) == 1 &&
        substr($0, length(ENVIRON["prefix"]) + 1) ~ /^[0-9]+:[0-9]+$/ { found = 1 }
        END { exit !found }' "$1" || {
        fail "$1 has no line: $(printf '%q' "$2") with a folder identity"
        sed 's/^/    /' "$1" >&2
    }
}
run() { # OUT ERR ARGUMENT...: runs the program in the tree, returns its status
    local out=$1 err=$2
    shift 2
    (cd "$tree" && wine "$program" "$@" >"$out" 2>"$err")
}

before=$(listing)
# The folders as the program writes them: Windows paths with the backslashes escaped.
windows_tree=$(winepath -w "$tree" | sed 's/\\/\\\\/g')
folder() { printf '%s\\\\%s' "$windows_tree" "$1"; }
tab=$'\t'
expected_renamed="renamed${tab}曲/譜面.bms${tab}$(folder 曲)${tab}$(folder '春の雨 [山田太郎]')${tab}"
expected_slash="renamed${tab}フォルダ２/song.bme${tab}$(folder フォルダ２)${tab}$(folder '夜明け／R [さくら]')${tab}"
expected_taken="failed${tab}別の曲/a.bms${tab}$(folder 別の曲)${tab}$(folder '春の雨 [山田太郎]')${tab}target exists"

status=0
run "$work/dry.out" "$work/dry.err" -t "3 [1]" "${charts[@]}" || status=$?
expect_status 1 "$status" "dry run"
expect_rename_line "$work/dry.out" "$expected_renamed"
expect_rename_line "$work/dry.out" "$expected_slash"
expect_line "$work/dry.out" "$expected_taken"
[ "$(wc -l <"$work/dry.out")" -eq 3 ] || fail "the dry run printed $(wc -l <"$work/dry.out") lines"
[ "$(listing)" = "$before" ] || fail "the dry run changed the tree"

# A folder argument stands for its charts (メモ.txt is none), each given as the folder joined with
# its name by a backslash.
status=0
run "$work/folder.out" "$work/folder.err" -t "3 [1]" 曲 || status=$?
expect_status 0 "$status" "dry run of a folder"
expect_rename_line "$work/folder.out" "renamed${tab}曲\\\\譜面.bms${expected_renamed#renamed${tab}曲/譜面.bms}"
[ "$(wc -l <"$work/folder.out")" -eq 1 ] || fail "the folder gave $(wc -l <"$work/folder.out") lines"

status=0
printf '%s\r\n' "${charts[@]}" |
    (cd "$tree" && wine "$program" -t "3 [1]" - >"$work/stdin.out" 2>"$work/stdin.err") ||
    status=$?
expect_status 1 "$status" "dry run from standard input"
cmp -s "$work/dry.out" "$work/stdin.out" || fail "the paths from standard input gave other lines"

# A list piped from cmd.exe arrives in the console's code page (without a console, as here, the
# ANSI code page: 932), not in UTF-8: `dir /b /s *.bme | bms-folder-renamer-cli -` must just work.
status=0
run "$work/one.out" "$work/one.err" -t 3 フォルダ２/song.bme || status=$?
expect_status 0 "$status" "dry run of one chart"
windows_program=$(winepath -w "$program")
status=0
(cd "$tree" && wine cmd /c "dir /b /s *.bme | $windows_program -t 3 -" >"$work/cmd.out" \
    2>"$work/cmd.err") || status=$?
expect_status 0 "$status" "dry run of a list piped from cmd.exe"
# The chart field is the path as dir wrote it, in UTF-8; the rest is what the dry run said.
[ "$(cut -f 1,3- "$work/cmd.out")" = "$(cut -f 1,3- "$work/one.out")" ] || {
    fail "the list piped from cmd.exe gave other lines"
    cat "$work/cmd.out" "$work/one.out" >&2
}
iconv -f UTF-8 -t UTF-8 "$work/cmd.out" >/dev/null 2>&1 ||
    fail "the lines of the list piped from cmd.exe are no UTF-8"
[ "$(listing)" = "$before" ] || fail "a dry run changed the tree"

# Which code page that is: cmd.exe converts with the console's output code page, which chcp sets,
# and with the ANSI code page when there is no console. A folder named "café" tells them apart
# where Japanese names cannot: code page 1252 writes "é" as the byte E9, which code pages 932 and
# 437 read as something else.
latin="$work/latin"
mkdir -p "$latin/café"
printf '#TITLE Song\r\n' >"$latin/café/a.bms"
(cd "$latin" && wine "$program" -t 3 café/a.bms >"$work/latin.out" 2>"$work/latin.err") ||
    fail "dry run of café/a.bms"
export BFR_PROGRAM=$windows_program
# In a console (script gives Wine a terminal) whose code page chcp made 1252 while the ANSI and
# OEM code pages are 932. The list is written whole before the program starts, so the program
# meets the code page dir wrote it in.
list_in_1252='chcp 1252 >nul & dir /b /s *.bms >..\list.txt'
run_on_list='%BFR_PROGRAM% -t 3 - <..\list.txt >..\console.out 2>..\console.err'
export BFR_COMMAND="$list_in_1252 & $run_on_list"
(cd "$latin" && script -qec 'wine cmd /c "$BFR_COMMAND"' /dev/null </dev/null >/dev/null)
# Without a console, in a locale whose ANSI code page (1252) is not its OEM code page (437).
(cd "$latin" && LANG=C.UTF-8 wine cmd /c "dir /b /s *.bms | %BFR_PROGRAM% -t 3 -" \
    </dev/null >"$work/ansi.out" 2>"$work/ansi.err") || fail "the list piped without a console"
for out in console ansi; do
    [ "$(cut -f 1,3- "$work/$out.out")" = "$(cut -f 1,3- "$work/latin.out")" ] &&
        iconv -f UTF-8 -t UTF-8 "$work/$out.out" >/dev/null 2>&1 || {
        fail "a list from cmd.exe in the $out code page gave other lines"
        cat "$work/$out.out" "$work/latin.out" >&2
    }
done

status=0
run "$work/apply.log" "$work/apply.err" --apply -t "3 [1]" "${charts[@]}" || status=$?
expect_status 1 "$status" "--apply"
cmp -s "$work/dry.out" "$work/apply.log" || {
    fail "--apply did not do what the dry run said"
    diff "$work/dry.out" "$work/apply.log" >&2 || true
}
for folder in '春の雨 [山田太郎]' '夜明け／R [さくら]' 別の曲; do
    [ -d "$tree/$folder" ] || fail "no folder $folder after --apply"
done
[ ! -e "$tree/曲" ] && [ ! -e "$tree/フォルダ２" ] || fail "an old folder is still there after --apply"
[ -f "$tree/春の雨 [山田太郎]/メモ.txt" ] || fail "the folder's other files did not move with it"

status=0
run "$work/undo.out" "$work/undo.err" --undo "$work/apply.log" || status=$?
expect_status 0 "$status" "--undo"
[ "$(grep -c '^restored' "$work/undo.out")" -eq 2 ] || fail "--undo did not restore two folders"
after=$(listing)
[ "$after" = "$before" ] || {
    fail "--undo did not give the tree back"
    diff <(echo "$before") <(echo "$after") >&2 || true
}

# Standard error holds nothing but the line of counts that ends every run.
for err in "$work"/*.err; do
    sed -i 's/\r$//' "$err"
    grep -v -E '^bms-folder-renamer-cli: (renamed|would rename|restored) [0-9]+, ' "$err" \
        >"$err.rest" || true
    [ ! -s "$err.rest" ] || {
        fail "$(basename "$err" .err) wrote to standard error"
        sed 's/^/    /' "$err.rest" >&2
    }
done
grep -qE '^bms-folder-renamer-cli: renamed [0-9]+, unchanged [0-9]+, skipped [0-9]+, failed [0-9]+$' \
    "$work/apply.err" ||
    fail "--apply did not end with its counts: $(cat "$work/apply.err")"

if [ "$failures" -eq 0 ]; then
    echo "Windows command line under Wine: dry run, --apply and --undo on Japanese names: ok"
else
    echo "Windows command line under Wine: $failures checks failed" >&2
    exit 1
fi
