#!/usr/bin/env bash
# Runs the Windows window (bms-folder-renamer.exe) under Wine on a virtual X display and works it
# as a user would: charts in folders with Japanese names dragged onto it from another X program
# (Wine turns the drop into WM_DROPFILES), keys pressed with xdotool, and what the window shows
# read back by a small Windows probe under the same wineserver. One line per row, "ok: ROW" or
# "FAILED: ROW", and a last line "N passed, M failed".
#   scripts/wine_window_check.sh WINDOW.exe PROBE.exe DRAG_SOURCE CLI.exe
# WINEPREFIX chooses the Wine prefix (default build/wine-prefix, made on first use).
# BFR_SCREENSHOT=FILE also saves a picture of the window with a few charts listed, and
# BFR_PROGRESS_SCREENSHOT=FILE one of the screen while a dropped folder's walk shows its progress.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib.sh"

if [ "${1:-}" != --on-display ]; then
    need_packages "${WINE_PACKAGES[@]}" "${FONT_PACKAGES[@]}" "${WINDOW_CHECK_PACKAGES[@]}"
    [ $# -eq 4 ] || {
        echo "usage: $0 WINDOW.exe PROBE.exe DRAG_SOURCE CLI.exe" >&2
        exit 2
    }
    for program in "$@"; do
        [ -f "$program" ] || {
            echo "error: no program at $program" >&2
            exit 2
        }
    done
    export WINEPREFIX=${WINEPREFIX:-$root/build/wine-prefix}
    (
        wine_prefix "$WINEPREFIX"
        wine_window_prefix
    )
    # A display of its own, at 96 dpi; the window is drawn at the dpi Wine's registry says.
    exec xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" "$0" --on-display \
        "$(realpath "$1")" "$(realpath "$2")" "$(realpath "$3")" "$(realpath "$4")"
fi
shift
window_exe=$1 probe_exe=$2 drag_source=$3 cli_exe=$4
display=$DISPLAY
wine_prefix "$WINEPREFIX"
export DISPLAY=$display

work=$(mktemp -d "${TMPDIR:-/tmp}/bfr-wine-window.XXXXXX")
window_pid=
cleanup() {
    [ -z "$window_pid" ] || kill "$window_pid" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# chart TREE FOLDER ARTIST GENRE TITLE LEVEL: a chart in code page 932 with CR LF, as charts are.
chart() {
    mkdir -p "$1/$2"
    printf '#PLAYER 1\r\n#ARTIST %s\r\n#GENRE %s\r\n#TITLE %s\r\n#PLAYLEVEL %s\r\n#BPM 150\r\n' \
        "$3" "$4" "$5" "$6" | iconv -f UTF-8 -t CP932 >"$1/$2/譜面.bms"
}
# Every entry of a tree with its kind, and each file's checksum.
listing() {
    (cd "$1" && find . -mindepth 1 -printf '%y %p\n' | LC_ALL=C sort &&
        find . -type f -exec sha256sum {} + | LC_ALL=C sort -k 2)
}

tree="$work/BMS"
# Folder names whose order ignoring case (a_, B_, c_, D_) is not their byte order (B_, D_, a_, c_).
chart "$tree" a_春 山田太郎 ピアノ 春の雨 7
chart "$tree" B_夏 さくら ロック "夜明け/R" 4
chart "$tree" c_秋 青空楽団 ジャズ 星降る夜に 5
chart "$tree" D_冬 Foo Bar Baz 3
before=$(listing "$tree")

# state: what the window shows now, as the probe reads it ("key=value" lines).
glyph_report="$work/glyphs"
: >"$glyph_report"
state() {
    local out
    out=$(wine "$probe_exe" state 2>/dev/null | tr -d '\r') || return 1
    # Every text the window shows, whenever it is read, must have its glyphs in the font.
    grep -E '^glyphs\.missing(\.in)?=' <<<"$out" | grep -v '^glyphs.missing=0$' >>"$glyph_report" || true
    printf '%s\n' "$out"
}
# value KEY STATE: the value of one key.
value() { sed -n "s/^$(printf '%s' "$1" | sed 's/[.[]/\\&/g')=//p" <<<"$2" | head -n 1; }
# wait_until COMMAND...: retries the command until it succeeds, at most about 20 s; its state is
# in $now.
now=
wait_until() {
    local try
    for try in $(seq 1 80); do
        if now=$(state) && "$@"; then
            return 0
        fi
        sleep 0.25
    done
    return 1
}
has() { grep -qxF -- "$1" <<<"$now"; }
lacks() { ! grep -qE -- "$1" <<<"$now"; }

# drag X Y FILE...: drags the files from the drag source at the top left of the screen onto the
# screen point X Y, as from a file manager.
drag() {
    local x=$1 y=$2 step source
    shift 2
    QT_QPA_PLATFORM=xcb "$drag_source" "$@" 2>/dev/null &
    source=$!
    xdotool search --sync --onlyvisible --name drag_source >/dev/null
    sleep 0.3
    xdotool mousemove 50 50 mousedown 1
    for step in 1 2 3 4 5 6; do
        xdotool mousemove $((50 + (x - 50) * step / 6)) $((50 + (y - 50) * step / 6))
        sleep 0.1
    done
    xdotool mouseup 1
    sleep 0.3
    kill "$source" 2>/dev/null || true
    wait "$source" 2>/dev/null || true
}
# at X Y: the screen point of the window's client point X Y.
at() { echo $((origin_x + $1)) $((origin_y + $2)); }
click() { xdotool mousemove $(at "$1" "$2") click 1; }

passed=0
failed=0
row() {
    local name=$1
    shift
    if "$@"; then
        echo "ok: $name"
        passed=$((passed + 1))
    else
        echo "FAILED: $name"
        failed=$((failed + 1))
    fi
}
# expect WHAT WANT GOT
expect() {
    [ "$2" = "$3" ] && return 0
    echo "  $1: expected $(printf '%q' "$2"), got $(printf '%q' "$3")" >&2
    return 1
}

wine "$window_exe" >/dev/null 2>&1 &
window_pid=$!
wait_until has "enabled=1" || {
    echo "FAILED: the window did not open"
    echo "0 passed, 1 failed"
    exit 1
}
read -r origin_x origin_y <<<"$(value origin "$now")"

row_title_and_size() {
    expect title "ZEM'S BMSフォルダ名変更ユーティリティ" "$(value title "$now")" &&
        expect "client size" 418x231 "$(value client "$now")" &&
        expect "focus (the template box)" 101 "$(value focus "$now")"
}
row "title and client size (418x231), the focus in the template box" row_title_and_size

# The rows of the list: 12 pixels each from the list's top, which is the window's at x 113.
row_two_drops_sorted() {
    drag $(at 250 60) "$tree/c_秋/譜面.bms" "$tree/a_春/譜面.bms"
    wait_until has "list.count=2" || return 1
    click 250 $((12 + 6)) # the second row, c_秋
    wait_until has "list.selected=1" || return 1
    local preview
    preview=$(value preview "$now")
    # The second drop lands on the bottom bar: a drop anywhere on the window counts.
    drag $(at 150 218) "$tree/D_冬/譜面.bms" "$tree/B_夏/譜面.bms"
    wait_until has "list.count=4" || return 1
    local windows_tree
    windows_tree=$(winepath -w "$tree")
    expect "row 0" "$windows_tree\\a_春\\譜面.bms" "$(value list.0 "$now")" &&
        expect "row 1" "$windows_tree\\B_夏\\譜面.bms" "$(value list.1 "$now")" &&
        expect "row 2" "$windows_tree\\c_秋\\譜面.bms" "$(value list.2 "$now")" &&
        expect "row 3" "$windows_tree\\D_冬\\譜面.bms" "$(value list.3 "$now")" &&
        expect "selected row (c_秋 stays selected)" 2 "$(value list.selected "$now")" &&
        expect "preview (a drop asks for none)" "$preview" "$(value preview "$now")"
}
row "a drop of two charts and a second drop, sorted as a whole, the selection kept" \
    row_two_drops_sorted

# The names the command line gives the same charts with the default template.
(cd "$tree" && wine "$cli_exe" -t "1 [2] 3 - 5" a_春/譜面.bms B_夏/譜面.bms c_秋/譜面.bms \
    D_冬/譜面.bms 2>/dev/null | tr -d '\r' >"$work/dry.out") || true
target_of() { # FOLDER: the name the command line would give it
    awk -F '\t' -v folder="$1" '$2 == folder "/譜面.bms" { print $4 }' "$work/dry.out" |
        sed 's/.*\\\\//'
}

row_preview() {
    local want
    want=$(target_of c_秋)
    click 250 $((2 * 12 + 6)) # c_秋 again: a selection change asks for the preview
    wait_until has "preview=$want" || {
        expect "preview of c_秋" "$want" "$(value preview "$now")"
        return 1
    }
    # Typing in the template box changes the preview at each key.
    click 50 130
    xdotool key End type '!'
    wait_until has "preview=$want!" || {
        expect "preview after typing !" "$want!" "$(value preview "$now")"
        return 1
    }
    xdotool key BackSpace
    wait_until has "preview=$want" && expect template "1 [2] 3 - 5" "$(value template "$now")"
}
row "the preview of the selected chart, and of each template typed" row_preview

row_tab_order() {
    # From the template box: the list, 変更開始, リストクリア, 曲ごとに名付ける, and round again.
    local id
    for id in 102 1 104 106 101; do
        xdotool key Tab
        wait_until has "focus=$id" || {
            expect "focus after Tab" "$id" "$(value focus "$now")"
            return 1
        }
    done
}
row "Tab walks the template box, the list, 変更開始, リストクリア and 曲ごとに名付ける" row_tab_order

row_keys_doing_nothing() {
    local want
    want=$(target_of c_秋)
    # The keys are taken in order: once the "!" typed after them shows in the preview, they were
    # all handled, and none may have started the batch or opened anything.
    xdotool key shift+Return ctrl+Return alt+Return Escape End type '!'
    wait_until has "preview=$want!" || return 1
    xdotool key BackSpace
    wait_until has "preview=$want" &&
        expect "dialogs" "" "$(grep '^dialog\.' <<<"$now")" &&
        expect "window enabled" 1 "$(value enabled "$now")" &&
        expect "tree" "$before" "$(listing "$tree")"
}
row "Escape and Enter with Shift, Ctrl or Alt do nothing" row_keys_doing_nothing

row_enter_starts_batch() {
    # Enter in the template box presses the default button.
    xdotool key Return
    wait_until has "dialog.0.button=OK" || return 1
    local folder missing=0
    for folder in a_春 B_夏 c_秋 D_冬; do
        [ -f "$tree/$(target_of "$folder")/譜面.bms" ] || {
            echo "  no folder $(target_of "$folder") for $folder" >&2
            missing=1
        }
        [ ! -e "$tree/$folder" ] || {
            echo "  $folder is still there" >&2
            missing=1
        }
    done
    [ "$missing" -eq 0 ]
}
row "Enter starts the batch, and the folders are renamed on disk" row_enter_starts_batch

row_completion_message() {
    expect title "BMS Folder Renamer" "$(value dialog.0.title "$now")" &&
        has "dialog.0.button=元に戻す" && [ -n "$(value dialog.0.text "$now")" ] &&
        expect "window enabled behind the message" 0 "$(value enabled "$now")"
}
row "the completion message, with OK and 元に戻す" row_completion_message

row_log_written() {
    # %LOCALAPPDATA% is C:\users\NAME\AppData\Local in the prefix.
    local log logs="$WINEPREFIX/drive_c/users/*/AppData/Local/bms-folder-renamer"
    log=$(find $logs -name 'rename-*.log' -newer "$work/dry.out" 2>/dev/null | sort | tail -n 1)
    [ -n "$log" ] || {
        echo "  no new log in $logs" >&2
        return 1
    }
    expect "renamed lines in $log" 4 "$(grep -c '^renamed' "$log")"
}
row "the batch's log in %LOCALAPPDATA%\\bms-folder-renamer" row_log_written

row_drop_refused_under_message() {
    drag $(at 250 150) "$work/BMS/D_冬/譜面.bms"
    now=$(state) && expect "list rows after a drop under the message" 4 "$(value list.count "$now")"
}
row "a drop is refused while a message is up" row_drop_refused_under_message

row_undo() {
    wine "$probe_exe" click 元に戻す >/dev/null 2>&1
    # The undo's own message, without 元に戻す.
    wait_until has "dialog.0.button=OK" && wait_until lacks "^dialog\.0\.button=元に戻す$" || {
        echo "  no message after the undo:" >&2
        grep '^dialog' <<<"$now" >&2
        return 1
    }
    local after
    after=$(listing "$tree")
    [ "$after" = "$before" ] || {
        diff <(echo "$before") <(echo "$after") >&2 || true
        return 1
    }
    wine "$probe_exe" click OK >/dev/null 2>&1
    # Back in the window, the focus is where it was when the batch started.
    wait_until has "enabled=1" && wait_until has "focus=101" || {
        expect "focus after the messages" 101 "$(value focus "$now")"
        return 1
    }
}
row "元に戻す restores the tree exactly, then the focus is back in the template box" row_undo

if [ -n "${BFR_SCREENSHOT:-}" ]; then
    click 250 $((1 * 12 + 6))
    sleep 0.5
    import -window root -crop "$(value client "$now" | tr x ' ' | awk '{ print $1 + 8 "x" $2 + 27 }')+$((origin_x - 4))+$((origin_y - 23))" "$BFR_SCREENSHOT"
fi

row_clear() {
    local preview
    now=$(state)
    preview=$(value preview "$now")
    wine "$probe_exe" click リストクリア >/dev/null 2>&1
    wait_until has "list.count=0" && expect "preview after リストクリア" "$preview" "$(value preview "$now")"
}
row "リストクリア empties the list, the preview keeps its text" row_clear

# A batch long enough to be stopped: 3000 charts (written by the shell itself, which is quick).
long="$work/long"
mkdir -p "$long"
(cd "$long" && mkdir 曲{0001..3000})
for folder in "$long"/曲*; do
    printf '#TITLE Song %s\r\n' "${folder##*/}" >"$folder/譜面.bms"
done
row_cancel() {
    drag $(at 250 60) "$long"/*/譜面.bms
    wait_until has "list.count=3000" || return 1
    click 250 6
    xdotool key Return
    # The progress shows after half a second, with キャンセル, pressed as soon as it shows.
    wine "$probe_exe" wait-click キャンセル >/dev/null 2>&1 || return 1
    wait_until has "dialog.0.button=OK" || return 1
    local folders left renamed
    folders=$(find "$long" -mindepth 1 -maxdepth 1 -type d | wc -l)
    left=$(find "$long" -mindepth 1 -maxdepth 1 -name '曲*' | wc -l)
    renamed=$((folders - left))
    wine "$probe_exe" click OK >/dev/null 2>&1
    echo "  stopped after $renamed of 3000 folders" >&2
    # Stopped between two entries: some renamed, the rest as they were, none lost.
    [ "$renamed" -gt 0 ] && [ "$renamed" -lt 3000 ] && expect "folders" 3000 "$folders" &&
        expect "charts" 3000 "$(find "$long" -name 譜面.bms | wc -l)"
}
row "キャンセル stops a long batch between two entries" row_cancel

row_read_failure_title() {
    wine "$probe_exe" click リストクリア >/dev/null 2>&1
    wait_until has "list.count=0" || return 1
    # A chart with none of the four keywords cannot be named: the title says so, and stays.
    mkdir -p "$work/broken/壊れた曲"
    printf '#BPM 120\r\n' >"$work/broken/壊れた曲/譜面.bms"
    drag $(at 250 60) "$work/broken/壊れた曲/譜面.bms"
    wait_until has "list.count=1" || return 1
    click 250 6
    wait_until has "title=変換エラー" || {
        expect title 変換エラー "$(value title "$now")"
        return 1
    }
    expect preview "" "$(value preview "$now")"
}
row "a chart that cannot be named turns the title to 変換エラー" row_read_failure_title

row_song_naming() {
    # Two charts of one song in one folder: alone, each is named after itself; after its song,
    # the folder takes the values they share, as the command line's --song names it.
    local song="$work/song" alone named
    chart "$song" E_星 山田太郎 ピアノ "星の歌 [HYPER]" 7
    mv "$song/E_星/譜面.bms" "$song/E_星/hyper.bms"
    chart "$song" E_星 山田太郎 ピアノ "星の歌 [NORMAL]" 3
    alone=$(cd "$song" && wine "$cli_exe" -t "1 [2] 3 - 5" E_星/hyper.bms 2>/dev/null |
        tr -d '\r' | cut -f 4 | sed 's/.*\\\\//')
    named=$(cd "$song" && wine "$cli_exe" --song -t "1 [2] 3 - 5" E_星/hyper.bms 2>/dev/null |
        tr -d '\r' | cut -f 4 | sed 's/.*\\\\//')
    [ -n "$alone" ] && [ "$alone" != "$named" ] || {
        echo "  the command line names it $(printf '%q' "$alone") and, after its song, $(printf '%q' "$named")" >&2
        return 1
    }
    wine "$probe_exe" click リストクリア >/dev/null 2>&1
    wait_until has "list.count=0" || return 1
    drag $(at 250 60) "$song/E_星/hyper.bms"
    wait_until has "list.count=1" || return 1
    click 250 6
    wait_until has "preview=$alone" || {
        expect "preview of one chart" "$alone" "$(value preview "$now")"
        return 1
    }
    click 8 182 # the check box
    wait_until has "preview=$named" || {
        expect "preview after its song" "$named" "$(value preview "$now")"
        return 1
    }
}
row "曲ごとに名付ける names the preview after the folder's song, as --song does" row_song_naming

# A folder dropped stands for every chart file in it and below it, whatever the letter case of
# the extension; other files are left out.
walk="$work/walk"
chart "$walk" A_曲 山田太郎 ピアノ 春の雨 7
chart "$walk/b_集" C_曲 さくら ロック 夜明け 4
mkdir -p "$walk/b_集/C_曲/sabun"
printf '#TITLE 夜明け [HYPER]\r\n' >"$walk/b_集/C_曲/sabun/d.BmS"
printf '{"info": {"title": "Dawn", "level": 3}}' >"$walk/b_集/e.Bmson"
printf '#TITLE root\r\n' >"$walk/root.bme"
printf 'not a chart\r\n' >"$walk/A_曲/readme.txt"
printf '#TITLE old\r\n' >"$walk/A_曲/譜面.bms.bak"
# rows_are TREE RELATIVE...: the list holds exactly these charts of TREE, in this order.
rows_are() {
    local tree_w i=0 relative
    tree_w=$(winepath -w "$1")
    shift
    expect "rows" "$#" "$(value list.count "$now")" || return 1
    for relative in "$@"; do
        expect "row $i" "$tree_w\\${relative//\//\\}" "$(value "list.$i" "$now")" || return 1
        i=$((i + 1))
    done
}
walk_rows=(A_曲/譜面.bms b_集/C_曲/sabun/d.BmS b_集/C_曲/譜面.bms b_集/e.Bmson root.bme)

row_folder_drop() {
    wine "$probe_exe" click リストクリア >/dev/null 2>&1
    wait_until has "list.count=0" || return 1
    drag $(at 250 60) "$walk"
    wait_until has "list.count=${#walk_rows[@]}" || {
        expect "rows after the folder's drop" "${#walk_rows[@]}" "$(value list.count "$now")"
        return 1
    }
    rows_are "$walk" "${walk_rows[@]}" && expect "window enabled" 1 "$(value enabled "$now")" &&
        expect "dialogs" "" "$(grep '^dialog\.' <<<"$now")"
}
row "a dropped folder lists exactly its charts at every depth, sorted" row_folder_drop

row_folder_without_charts() {
    mkdir -p "$work/empty/空"
    printf 'not a chart\r\n' >"$work/empty/空/readme.txt"
    drag $(at 250 60) "$work/empty/空"
    wait_until has "dialog.0.button=OK" || return 1
    local message
    # The whole message, its lines after the first included.
    message=$(awk '/^dialog\.0\.text=/ { on = 1 } on && /^dialog\.0\.button=/ { exit } on' <<<"$now")
    echo "  the message said $(printf '%q' "$message")" >&2
    wine "$probe_exe" click OK >/dev/null 2>&1
    wait_until has "enabled=1" || return 1
    # The message names the folder; the list is as it was.
    [[ "$message" == *空* ]] || {
        echo "  the message does not name the folder: $(printf '%q' "$message")" >&2
        return 1
    }
    rows_are "$walk" "${walk_rows[@]}"
}
row "a dropped folder without a chart says so and adds nothing" row_folder_without_charts

# A library of many song folders: its walk shows the progress window, and キャンセル adds nothing.
large="$work/large"
mkdir -p "$large"
(cd "$large" && mkdir -p 集{01..40}/曲{001..500})
for folder in "$large"/*/*; do
    : >"$folder/譜面.bms"
done
row_folder_walk_cancel() {
    drag $(at 250 60) "$large"
    # The progress shows after half a second, as a batch's does; while it shows, the window
    # answers (it repaints and moves) and the walk goes on.
    wait_until has "dialog.0.button=キャンセル" || return 1
    local walking
    walking=$(value dialog.0.text "$now")
    echo "  the progress said $(printf '%q' "$walking")" >&2
    [ -z "${BFR_PROGRESS_SCREENSHOT:-}" ] || import -window root "$BFR_PROGRESS_SCREENSHOT"
    expect "the window answers during the walk" answered=1 \
        "$(wine "$probe_exe" ping 2>/dev/null | tr -d '\r')" || return 1
    # A second drop meanwhile, on the list beside the progress window, is refused.
    drag $(at 400 180) "$tree/a_春/譜面.bms"
    wine "$probe_exe" click キャンセル >/dev/null 2>&1 || {
        echo "  the walk ended before キャンセル was pressed" >&2
        return 1
    }
    wait_until has "enabled=1" || return 1
    rows_are "$walk" "${walk_rows[@]}" && expect "dialogs" "" "$(grep '^dialog\.' <<<"$now")"
}
row "キャンセル stops the walk of a large dropped folder, and nothing is added" \
    row_folder_walk_cancel

row_close_during_walk() {
    drag $(at 250 60) "$large"
    wait_until has "dialog.0.button=キャンセル" || return 1
    # A walk loses nothing when it stops: closing the window cancels it, and the program ends.
    wine "$probe_exe" close >/dev/null 2>&1 || return 1
    local try
    for try in $(seq 1 80); do
        kill -0 "$window_pid" 2>/dev/null || break
        sleep 0.25
    done
    ! kill -0 "$window_pid" 2>/dev/null || {
        echo "  the program still runs after its window was closed" >&2
        return 1
    }
    window_pid=
}
row "closing the window during a folder's walk cancels it and ends the program" \
    row_close_during_walk

# Scaled for a monitor at 150 % (144 dpi), as Wine's registry sets it for its programs; set back
# to 96 dpi whatever happens, for the next run.
row_scaled() {
    kill "$window_pid" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    wineserver -w
    window_pid=
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
    wine "$window_exe" >/dev/null 2>&1 &
    window_pid=$!
    local rc=0
    wait_until has "enabled=1" && expect "client size at 144 dpi" 627x347 "$(value client "$now")" &&
        expect "the template box's text" "1 [2] 3 - 5" "$(value template "$now")" || rc=1
    kill "$window_pid" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    wineserver -w
    window_pid=
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
    return $rc
}
row "the layout scaled at 144 dpi (627x347)" row_scaled

# restart_window [ARGUMENT...]: starts the window again, from the work folder, with these
# arguments, as Explorer's "Open with" starts it with a file.
restart_window() {
    kill "$window_pid" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    wineserver -w
    (cd "$work" && exec wine "$window_exe" "$@" >/dev/null 2>&1) &
    window_pid=$!
    wait_until has "enabled=1" || return 1
    read -r origin_x origin_y <<<"$(value origin "$now")"
}

# A huge chart with no keyword: its read takes long, and the preview waits for it, not the window.
huge="$work/huge"
chart "$huge" b_小曲 山田太郎 ピアノ 小さな歌 2
mkdir -p "$huge/a_巨大"
truncate -s 4G "$huge/a_巨大/譜面.bms"

row_command_line() {
    # A chart by its whole Windows path, and a folder relative to the working folder.
    restart_window "$(winepath -w "$huge/b_小曲/譜面.bms")" walk || return 1
    wait_until has "list.count=$((${#walk_rows[@]} + 1))" || {
        expect "rows" "$((${#walk_rows[@]} + 1))" "$(value list.count "$now")"
        return 1
    }
    expect "row 0" "$(winepath -w "$huge/b_小曲/譜面.bms")" "$(value list.0 "$now")" &&
        expect "row 1" "$(winepath -w "$walk/A_曲/譜面.bms")" "$(value list.1 "$now")" &&
        expect "title" "ZEM'S BMSフォルダ名変更ユーティリティ" "$(value title "$now")"
}
row "the paths given on the command line are listed, a folder as its charts" row_command_line

row_huge_chart_preview() {
    local small preview
    small=$(cd "$huge" && wine "$cli_exe" -t "1 [2] 3 - 5" b_小曲/譜面.bms 2>/dev/null |
        tr -d '\r' | cut -f 4 | sed 's/.*\\\\//')
    wine "$probe_exe" click リストクリア >/dev/null 2>&1
    wait_until has "list.count=0" || return 1
    drag $(at 250 60) "$huge/a_巨大/譜面.bms" "$huge/b_小曲/譜面.bms"
    wait_until has "list.count=2" || return 1
    click 250 $((12 + 6)) # b_小曲
    wait_until has "preview=$small" || return 1
    click 250 6 # a_巨大: its read begins
    # The window answers at once while the chart is read: a hang guard with a time limit.
    expect "the window answers during the read" answered=1 \
        "$(wine "$probe_exe" ping 2>/dev/null | tr -d '\r')" || return 1
    now=$(state) || return 1
    echo "  while the huge chart was read the preview said $(printf '%q' "$(value preview "$now")")" >&2
    # A newer request takes over: the huge read stops, and the small chart's name shows.
    click 250 $((12 + 6))
    click 50 130
    xdotool key End type '!'
    wait_until has "preview=$small!" || {
        expect "preview after the huge chart" "$small!" "$(value preview "$now")"
        return 1
    }
    xdotool key BackSpace
    wait_until has "preview=$small" || return 1
    # Read to its end this time: the preview shows what it found, the window answering all along.
    click 250 6
    # However long the read takes on a busy machine (five minutes at most), the window answers.
    local deadline=$((SECONDS + 300)) unanswered=0
    now=$(state) || return 1
    while ! has "title=変換エラー" && [ "$SECONDS" -lt "$deadline" ]; do
        wine "$probe_exe" ping >/dev/null 2>&1 || unanswered=$((unanswered + 1))
        now=$(state) || return 1
        sleep 1
    done
    expect "times the window did not answer during the read" 0 "$unanswered" &&
        expect "title after the read" 変換エラー "$(value title "$now")" &&
        expect "preview after the read" "" "$(value preview "$now")"
}
row "a 4 GiB chart is read off the window's thread, the preview shows it after" \
    row_huge_chart_preview

row_glyphs() {
    [ ! -s "$glyph_report" ] || {
        sort -u "$glyph_report" >&2
        return 1
    }
}
row "no glyph missing in any text the window and its messages showed" row_glyphs

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
