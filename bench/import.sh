#!/usr/bin/env bash
# The import benchmark: builds importrun, makes two source projects from the template with sqlite3
# into build/bench/import/ when they are missing, and imports each into a fresh copy of the template
# under /usr/bin/time -v:
#   - lines.mdb: 20,000 building unit prices with 100,000 quota lines stored out of order, and no
#     index on the lines (goal: under 10 s);
#   - shared.mdb: the lines of lines.mdb under 20,000 building unit prices that all share one id
#     (their id no row key), each of which gets that id's lines (goal: under 10 s and 500 MB);
#   - parts.mdb: 2,000,000 rows of part one (goal: under 30 s and 500 MB).
# Prints "import unit prices: S seconds, M MB" and "import part rows: S seconds, M MB" (wall time and
# largest resident size as time measures them), and "import shared ids: S seconds, M MB".
#
#   bench/import.sh
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=build
OUT="$BUILD/bench/import"
TEMPLATE="$BUILD/bin/newsg.mdb"
mkdir -p "$OUT"
if ! cmake --build "$BUILD" --target importrun >"$OUT/build.log" 2>&1; then
    cat "$OUT/build.log"
    echo "bench/import.sh: the build failed" >&2
    exit 1
fi

if [ ! -f "$OUT/lines.mdb" ] || [ "$TEMPLATE" -nt "$OUT/lines.mdb" ]; then
    cp "$TEMPLATE" "$OUT/lines.tmp"
    sqlite3 "$OUT/lines.tmp" <<'SQL'
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)
INSERT INTO jdanjiashuru1 (id, nn, name, fei) SELECT i, i, 'unit price ' || i, '01、枢纽土石方工程' FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)
INSERT INTO jdanjiashuru2 (nn, de, xs, xseval, hnt, sha)
SELECT (i * 7919) % 20000 + 1, 'G' || (10000 + i % 900), '1.05*2', 2.1, '701', '751' FROM n;
DROP INDEX jdanjiashuru2_nn;
COMMIT;
SQL
    mv "$OUT/lines.tmp" "$OUT/lines.mdb"
fi
if [ ! -f "$OUT/shared.mdb" ] || [ "$OUT/lines.mdb" -nt "$OUT/shared.mdb" ]; then
    cp "$OUT/lines.mdb" "$OUT/shared.tmp"
    sqlite3 "$OUT/shared.tmp" <<'SQL'
BEGIN;
DROP TABLE jdanjiashuru1;
CREATE TABLE jdanjiashuru1 (id INTEGER, nn INTEGER, name TEXT, fei TEXT);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)
INSERT INTO jdanjiashuru1 (id, nn, name, fei) SELECT 1, i, 'unit price ' || i, '01、枢纽土石方工程' FROM n;
COMMIT;
SQL
    mv "$OUT/shared.tmp" "$OUT/shared.mdb"
fi
if [ ! -f "$OUT/parts.mdb" ] || [ "$TEMPLATE" -nt "$OUT/parts.mdb" ]; then
    cp "$TEMPLATE" "$OUT/parts.tmp"
    sqlite3 "$OUT/parts.tmp" <<'SQL'
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000000)
INSERT INTO jianzhu (xu, bianhao, number, father, name, unit, num, unitprice, hao, gcl, fuzhu)
SELECT i, CASE WHEN i % 50 = 1 THEN '一' END, '1', '0', 'item ' || i, 'm3', i * 0.5, 12.5, '12', 3, NULL FROM n;
COMMIT;
SQL
    mv "$OUT/parts.tmp" "$OUT/parts.mdb"
fi

# One run: a fresh target, the kind imported under time; prints the runner's line and the figures.
run() {
    local label=$1 source=$2 kind=$3
    cp "$TEMPLATE" "$OUT/target.mdb"
    /usr/bin/time -v "$BUILD/bin/importrun" "$OUT/target.mdb" "$source" "$kind" >"$OUT/$kind.txt" \
        2>"$OUT/$kind.time"
    cat "$OUT/$kind.txt"
    local wall rss
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$OUT/$kind.time" |
        awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
    rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$OUT/$kind.time")
    echo "$label: $wall seconds, $((rss / 1024)) MB"
}
run "import unit prices" "$OUT/lines.mdb" building-prices
run "import shared ids" "$OUT/shared.mdb" building-prices
run "import part rows" "$OUT/parts.mdb" building
