#!/usr/bin/env bash
# Runs the program's own tools over projects and shared databases that hold hostile numbers: a copy
# of the generated benchmark project (calculated) in which the chosen rows of every table hold VALUE
# in every numeric column. Meant for a build with sanitizers, where a conversion out of range stops
# the tool with "runtime error".
#
#   bench/hostile.sh BUILD VALUE:ROWS...      e.g. bench/hostile.sh build-asan -1e20:first "x'00':codes"
#
# VALUE is an SQL literal (-1e20, 1e20, 9e999 and -9e999 for the infinities, 'NaN', x'00'); ROWS is
# first or last (every numeric column of that row of each table) or codes (the count and code
# columns kind*, zkindt, n<k>, zn<k>, x<k>, y<k>, xu, fuzhu of every row). The base is
# build/bench/ as bench/run.sh leaves it. Each case goes to build/bench/hostile/<case>/ and prints
# one line per run: calcrun on each step and on total, reportrun on every report and the sheets,
# importrun of each kind into the template; "sanitizer N" counts the sanitizer reports of the run.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:?build folder}
shift
BASE=build/bench
OUT=$BASE/hostile
[ -f "$BASE/project.mdb" ] || { echo "bench/hostile.sh: run bench/run.sh first" >&2; exit 1; }
mkdir -p "$OUT/runtime" && chmod 700 "$OUT/runtime"
export XDG_RUNTIME_DIR=$PWD/$OUT/runtime QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
STEPS="labour materials mixes building install part1 part2 part3 part4 part5 estimate resources total"
REPORTS="total building electromechanical metal temporary independent yearly fundflow building-summary
 install-summary materials machines groups mixes utilities labour staff quantities main-materials
 labour-hours sand-stone sheets"
KINDS="labour materials building-prices install-prices building electromech metal temporary independent
 building-quotas install-quotas machine-groups machines"

# Sets the numeric columns of the chosen rows of every table of one database to the value.
plant() {
    local db=$1 value=$2 rows=$3 table columns sets where
    for table in $(sqlite3 "$db" "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"); do
        columns=$(sqlite3 "$db" "SELECT name FROM pragma_table_info('$table') WHERE pk = 0 AND
            (type LIKE '%INT%' OR type LIKE '%REAL%' OR type LIKE '%NUM%' OR type LIKE '%DOUB%' OR type LIKE '%FLOA%')")
        if [ "$rows" = codes ]; then
            columns=$(grep -iE '^(kind[a-z]*|zkindt|n[0-9]+|zn[0-9]+|x[0-9]+|y[0-9]+|xu|fuzhu)$' <<<"$columns")
        fi
        [ -n "$columns" ] || continue
        sets=$(sed "s/.*/\"&\" = $value/" <<<"$columns" | paste -sd,)
        case $rows in
            first) where="rowid = (SELECT min(rowid) FROM \"$table\")" ;;
            last) where="rowid = (SELECT max(rowid) FROM \"$table\")" ;;
            *) where=1 ;;
        esac
        sqlite3 "$db" "UPDATE \"$table\" SET $sets WHERE $where" 2>/dev/null
    done
}

sanitized() { grep -c -e 'runtime error' -e 'ERROR: AddressSanitizer' -e 'ERROR: LeakSanitizer' -- "$1"; }

for case in "$@"; do
    value=${case%:*}
    rows=${case##*:}
    name=$(tr -c 'A-Za-z0-9.-' '_' <<<"$value-$rows")
    d=$OUT/$name
    rm -rf "$d" && mkdir -p "$d/reports" && cp -r "$BASE/program" "$BASE/project.mdb" "$d/"
    for db in "$d/project.mdb" "$d/program/GD.mdb" "$d/program/YD.mdb" "$d/program/gongyong.mdb"; do
        plant "$db" "$value" "$rows"
    done
    for step in $STEPS; do
        "$BUILD/bin/calcrun" --program-dir "$d/program" "$d/project.mdb" "$step" >"$d/calc-$step.out" 2>"$d/calc-$step.err"
        echo "$name calcrun $step exit $? sanitizer $(sanitized "$d/calc-$step.err")"
    done
    # shellcheck disable=SC2086
    "$BUILD/bin/reportrun" --program-dir "$d/program" "$d/project.mdb" "$d/reports" $REPORTS >"$d/report.out" 2>"$d/report.err"
    echo "$name reportrun exit $? sanitizer $(sanitized "$d/report.err")"
    for kind in $KINDS; do
        cp "$d/program/newsg.mdb" "$d/target.mdb"
        "$BUILD/bin/importrun" "$d/target.mdb" "$d/project.mdb" "$kind" >"$d/import-$kind.out" 2>"$d/import-$kind.err"
        echo "$name importrun $kind exit $? sanitizer $(sanitized "$d/import-$kind.err")"
    done
done
