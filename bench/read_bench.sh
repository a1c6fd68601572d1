#!/bin/sh
# Reading speed and memory: a 100 MB text of CR LF lines and one of LF
# lines (made once in bench/out/), read by dd with a warm cache and then
# opened by peruz through its open-file keys, the best of RUNS (3) runs
# each. Prints the times, the ratio of the CR LF read to dd (at most 4) and
# of the LF read to the CR LF read (at most 1.1), and the resident memory
# against the file size (below 1.6); exits 1 when a limit is missed.
set -eu
cd "$(dirname "$0")/.."

BUILD=${BUILD:-build}
OUT=bench/out
FILE=$OUT/read100m.txt
LFFILE=$OUT/lf100m.txt
SIZE=104857600   # 100 MB

mkdir -p "$OUT"
# makeText FILE EOL: lines of 40 to 120 characters cut from a fixed run of
# words, each ended by EOL, up to SIZE bytes.
makeText() {
    [ -f "$1" ] && [ "$(stat -c %s "$1")" -ge "$SIZE" ] && return 0
    echo "making $1 ..."
    awk -v size="$SIZE" -v eol="$2" 'BEGIN {
        srand(4004);
        words = "the quick viewer reads a long text of many lines and shows each window with its status line while ";
        base = "";
        while (length(base) < 400) base = base words;
        total = 0;
        while (total < size) {
            len = 40 + int(rand() * 81);
            off = 1 + int(rand() * 200);
            printf "%s%s", substr(base, off, len), eol;
            total += len + length(eol);
        }
    }' > "$1.tmp"
    mv "$1.tmp" "$1"
}
makeText "$FILE" "\r\n"
makeText "$LFFILE" "\n"
BYTES=$(stat -c %s "$FILE")

[ -f "$BUILD/Makefile" ] || [ -f "$BUILD/build.ninja" ] || cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --target peruz_read_bench -j "$(nproc 2>/dev/null || echo 2)" >/dev/null

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
smaller() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

# dd once to warm the cache, then timed; each side runs RUNS times and the
# best time counts, so a busy machine disturbs the figures less.
RUNS=${RUNS:-3}
dd if="$FILE" of=/dev/null bs=4096 2>/dev/null
DD=""
PERUZ=""
LF=""
RSS=0
HWM=0
i=0
while [ "$i" -lt "$RUNS" ]; do
    t0=$(now)
    dd if="$FILE" of=/dev/null bs=4096 2>/dev/null
    t1=$(now)
    DD=$(smaller "$DD" "$(elapsed "$t0" "$t1")")

    RESULT=$("$BUILD/peruz_read_bench" "$FILE")
    PERUZ=$(smaller "$PERUZ" "$(echo "$RESULT" | awk '$1 == "seconds" { print $2 }')")
    RSS=$(echo "$RESULT" | awk -v m="$RSS" '$1 == "rss_kb" { print ($2 > m) ? $2 : m }')
    HWM=$(echo "$RESULT" | awk -v m="$HWM" '$1 == "hwm_kb" { print ($2 > m) ? $2 : m }')

    LFRESULT=$("$BUILD/peruz_read_bench" "$LFFILE")
    LF=$(smaller "$LF" "$(echo "$LFRESULT" | awk '$1 == "seconds" { print $2 }')")
    i=$((i + 1))
done
echo "$RESULT" | sed -n 's/^status /peruz status line: /p; s/^message /peruz message line: /p; s/^lines /peruz lines read: /p'
echo "$LFRESULT" | sed -n 's/^message /peruz message line (LF): /p; s/^lines /peruz lines read (LF): /p'

awk -v runs="$RUNS" -v dd="$DD" -v pz="$PERUZ" -v lf="$LF" -v rss="$RSS" -v hwm="$HWM" -v bytes="$BYTES" 'BEGIN {
    ratio = (dd > 0) ? pz / dd : 0;
    rssRatio = rss * 1024 / bytes;
    hwmRatio = hwm * 1024 / bytes;
    printf "file:            %d bytes\n", bytes;
    printf "dd (warm cache): %.3f s (best of %d)\n", dd, runs;
    printf "peruz open:      %.3f s (best of %d)\n", pz, runs;
    printf "time ratio:      %.2f (limit 4)\n", ratio;
    lfRatio = (pz > 0) ? lf / pz : 0;
    printf "peruz open (LF): %.3f s (best of %d)\n", lf, runs;
    printf "LF / CR LF:      %.2f (limit 1.1)\n", lfRatio;
    printf "resident memory: %.1f MB now, %.1f MB at peak\n", rss / 1024, hwm / 1024;
    printf "memory / size:   %.2f now, %.2f at peak (limit 1.6)\n", rssRatio, hwmRatio;
    bad = 0;
    if (dd > 0 && ratio > 4) { print "FAIL: reading is more than 4 times slower than dd"; bad = 1 }
    if (pz > 0 && lfRatio > 1.1) { print "FAIL: reading LF lines is more than 10% slower than CR LF lines"; bad = 1 }
    if (rssRatio >= 1.6 || hwmRatio >= 1.6) { print "FAIL: resident memory is 1.6 times the file size or more"; bad = 1 }
    if (!bad) print "ok";
    exit bad;
}'
