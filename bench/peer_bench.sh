#!/bin/sh
# Side by side: peruz, less and vim -R on generated texts of 10, 100 and
# 500 MiB with CR LF and with LF line ends (made once in bench/out/), each
# program in an 80x25 pseudo-terminal whose output is timestamped. Prints
# the medians and ranges of every measurement, then a table with the ratios
# to dd bs=4096 (loading, warm cache), grep -c (find) and the best peer.
#
#   SIZES="10 100 500"  sizes in MiB      PEERS="less vim"  the peers
#   BUILD=build         the build folder
set -eu
cd "$(dirname "$0")/.."

BUILD=${BUILD:-build}
SIZES=${SIZES:-"10 100 500"}
PEERS=${PEERS:-"less vim"}
OUT=bench/out
mkdir -p "$OUT"

[ -f "$BUILD/Makefile" ] || [ -f "$BUILD/build.ninja" ] || cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --target peruz peruz_peer_bench peruz_gen_text -j "$(nproc 2>/dev/null || echo 2)" >/dev/null

for p in $PEERS; do
    command -v "$p" >/dev/null 2>&1 || { echo "peer_bench: $p is not installed; PEERS=... leaves it out" >&2; exit 1; }
done

now() { date +%s.%N; }
best() {  # best wall time in ms of three runs of a command
    b=""
    for i in 1 2 3; do
        t0=$(now); sh -c "$1" >/dev/null 2>&1; t1=$(now)
        b=$(awk -v a="$t0" -v c="$t1" -v m="$b" 'BEGIN { t = (c - a) * 1000; print (m == "" || t < m) ? t : m }')
    done
    echo "$b"
}

RESULTS=$OUT/peer_results.txt
: > "$RESULTS"
for size in $SIZES; do
    for eol in crlf lf; do
        FILE=$OUT/text${size}m_$eol.txt
        BYTES=$((size * 1024 * 1024))
        if [ ! -f "$FILE" ] || [ "$(stat -c %s "$FILE")" -gt "$BYTES" ] || [ "$(stat -c %s "$FILE")" -lt $((BYTES - 200)) ]; then
            "$BUILD/peruz_gen_text" "$BYTES" "$eol" "$FILE"
        fi
        cat "$FILE" >/dev/null
        dd_ms=$(best "dd if='$FILE' of=/dev/null bs=4096")
        grep_ms=$(best "grep -c quixotry '$FILE'")
        echo "file $size $eol $(stat -c %s "$FILE") $(wc -l < "$FILE")" >> "$RESULTS"
        echo "ref dd $dd_ms" >> "$RESULTS"
        echo "ref grep $grep_ms" >> "$RESULTS"
        echo "== $FILE: dd ${dd_ms} ms, grep -c ${grep_ms} ms" >&2
        # shellcheck disable=SC2086
        "$BUILD/peruz_peer_bench" "$FILE" "$BUILD/peruz" $PEERS | tee -a "$RESULTS" >&2
    done
done

awk -F '\t' '
function fmt(v) { return (v == "" || v == "-") ? "-" : sprintf(v < 10 ? "%.2f" : "%.0f", v) }
function cell(p, k) { if (!((p, k) in med)) return "-"; return fmt(med[p, k]) " (" fmt(lo[p, k]) "-" fmt(hi[p, k]) ")" }
function flush(   i, k, best, p, r, u) {
    if (name == "") return
    printf "\n%s MiB %s (%d bytes, %d lines); dd bs=4096 %.0f ms, grep -c %.0f ms\n\n", size, eol, bytes, lines, dd, grep
    printf "| what | unit | peruz | less | vim -R | peruz / best peer | peruz / reference |\n|---|---|---|---|---|---|---|\n"
    for (i = 1; i <= nkeys; ++i) {
        k = keys[i]; u = unit[k]
        best = ""
        for (p in peers) if ((p, k) in med && med[p, k] != "-" && (best == "" || med[p, k] + 0 < best + 0)) best = med[p, k]
        r = "-"
        if (best != "" && best > 0 && ("peruz", k) in med && med["peruz", k] != "-") r = sprintf("%.2f", med["peruz", k] / best)
        ref = "-"
        if (k == "load" && dd > 0 && med["peruz", k] != "-") ref = sprintf("%.2f x dd", med["peruz", k] / dd)
        if ((k == "find" || k == "find next") && grep > 0 && med["peruz", k] != "-") ref = sprintf("%.2f x grep -c", med["peruz", k] / grep)
        if (k == "rss" && bytes > 0) ref = sprintf("%.2f x file", med["peruz", k] * 1048576 / bytes)
        printf "| %s | %s | %s | %s | %s | %s | %s |\n", k, u, cell("peruz", k), cell("less", k), cell("vim", k), r, ref
    }
    delete med; delete lo; delete hi; delete seen; nkeys = 0
}
$1 ~ /^file / { flush(); split($1, f, " "); size = f[2]; eol = f[3]; bytes = f[4]; lines = f[5]; name = $1; next }
$1 ~ /^ref dd/ { split($1, f, " "); dd = f[3]; next }
$1 ~ /^ref grep/ { split($1, f, " "); grep = f[3]; next }
NF >= 6 {
    p = $1; k = $2
    med[p, k] = $3; lo[p, k] = $4; hi[p, k] = $5; unit[k] = $6
    if (p != "peruz") peers[p] = 1
    if (!(k in seen)) { seen[k] = 1; keys[++nkeys] = k }
}
END { flush() }' "$RESULTS"
