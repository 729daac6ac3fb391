#!/usr/bin/env bash
# Shows that check-assets fails on each kind of fault it exists to catch, and passes a
# complete folder. usage: check_assets_test.sh CHECK_ASSETS WORK_DIR
set -u
checker=$1
work=$2
rm -rf "$work" && mkdir -p "$work/res/images/a" "$work/res/sounds"
failures=0

png() { # png FILE W H: a valid, blank PNG of that size
  python3 - "$1" "$2" "$3" <<'PY'
import struct, sys, zlib
path, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def chunk(t, d): return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
raw = b"".join(b"\0" + b"\0\0\0\0" * w for _ in range(h))
open(path, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                       + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
PY
}

expect() { # expect WANT(pass|fail) WHAT GREP args...
  local want=$1 what=$2 pattern=$3; shift 3
  out=$("$checker" "$@" 2>&1); rc=$?
  if { [ "$want" = pass ] && [ $rc -ne 0 ]; } || { [ "$want" = fail ] && [ $rc -eq 0 ]; } \
     || ! grep -q -- "$pattern" <<<"$out"; then
    echo "FAIL: $what (rc $rc)"; echo "$out"; failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}

cat >"$work/list.txt" <<'L'
# fixture
images/a/btn.png
images/a/wide@2x.png
12x12 images/a/dot@3x.png
exact 8x4 images/a/sheet.png
sounds/beep.mp3
L
png "$work/res/images/a/btn.png" 10 6
png "$work/res/images/a/btn@2x.png" 20 12
png "$work/res/images/a/btn-568h@2x.png" 40 24
png "$work/res/images/a/wide@2x.png" 30 30
png "$work/res/images/a/dot@3x.png" 12 12
png "$work/res/images/a/sheet.png" 8 4
printf 'ID3\3\0\0\0\0\0\0' >"$work/res/sounds/beep.mp3"
echo "[API]-----> fine" >"$work/clean.log"

expect pass "complete folder and clean log" "5 assets, 1 logs, 0 problems" \
  "$work/res" --list "$work/list.txt" --log "$work/clean.log"

mv "$work/res/images/a/btn-568h@2x.png" "$work/gone.png"
expect fail "missing 4x variant" "missing variant: images/a/btn-568h@2x.png" "$work/res" --list "$work/list.txt"
png "$work/res/images/a/btn-568h@2x.png" 40 25
expect fail "variant of the wrong size" "btn-568h@2x.png is 40x25, expected 40x24" "$work/res" --list "$work/list.txt"
mv "$work/gone.png" "$work/res/images/a/btn-568h@2x.png"

png "$work/res/images/a/sheet.png" 8 5
expect fail "sheet of the wrong size" "sheet.png is 8x5, expected 8x4" "$work/res" --list "$work/list.txt"
png "$work/res/images/a/sheet.png" 8 4

echo "<html>" >"$work/res/sounds/beep.mp3"
expect fail "sound that is not an MP3" "not a sound of its kind: sounds/beep.mp3" "$work/res" --list "$work/list.txt"
printf 'ID3\3\0\0\0\0\0\0' >"$work/res/sounds/beep.mp3"

rm "$work/res/images/a/wide@2x.png"
expect fail "missing picture" "missing: images/a/wide@2x.png" "$work/res" --list "$work/list.txt"
png "$work/res/images/a/wide@2x.png" 30 30

printf 'scene ok\nmissing asset: images/a/nope.png\n' >"$work/bad.log"
expect fail "missing-asset line in a log" "bad.log:2: missing asset: images/a/nope.png" --log "$work/bad.log"

mkdir -p "$work/e2e/journey" && cp "$work/bad.log" "$work/e2e/journey/app.log"
expect fail "missing-asset line in a folder of logs" "journey/app.log:2: missing asset" --logs "$work/e2e"
expect pass "no logs folder yet" "0 logs, 0 problems" --logs "$work/none"

echo "# nothing" >"$work/empty.txt"
expect fail "a list that names nothing" "names no asset" "$work/res" --list "$work/empty.txt"

[ $failures -eq 0 ]
