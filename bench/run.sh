#!/usr/bin/env bash
# The benchmark: builds calcrun, reportrun, itemspage and zvgenerate, generates the large project
# into build/bench/ when it is missing (or older than the generator or the shipped SQL), times the
# calculation steps on it and prints "unit prices: S seconds" (the building and installation unit
# prices together), "part costs: S seconds" (the five part costs) and "whole chain: S seconds"
# (every step it runs); then 计算 of one unit price of each kind in the unit-price window ("one unit
# price: ..."); then the opening of the part items editor ("items page: S seconds"); then
# draws the estimate tables, every price and unit-price report and the summaries of it into
# build/bench/reports/ ("reports: S seconds"), exports the whole workbook ("export: S seconds (22
# worksheets; project held H seconds)") and draws the analysis sheet of every unit price ("analysis
# sheets: S seconds").
#
#   bench/run.sh              SEED=N bench/run.sh (default seed 1; a new seed regenerates)
set -euo pipefail
cd "$(dirname "$0")/.."

SEED="${SEED:-1}"
BUILD=build
OUT="$BUILD/bench"
PROJECT="$OUT/project.mdb"
STEPS=(labour materials mixes building install part1 part2 part3 part4 part5 estimate resources)

# The build's output is shown only when it fails.
mkdir -p "$OUT"
if ! { [ -f "$BUILD/CMakeCache.txt" ] || cmake -S . -B "$BUILD" -G Ninja; } >"$OUT/build.log" 2>&1 ||
    ! cmake --build "$BUILD" --target calcrun reportrun zvgenerate itemspage >>"$OUT/build.log" 2>&1; then
    cat "$OUT/build.log"
    echo "bench/run.sh: the build failed" >&2
    exit 1
fi

# The project is made again when it was made from another seed, by an older generator or from
# older SQL: a stale schema would measure nothing.
stale=0
if [ ! -f "$PROJECT" ] || [ "$(cat "$OUT/seed" 2>/dev/null)" != "$SEED" ] ||
    [ "$BUILD/bin/zvgenerate" -nt "$PROJECT" ] ||
    [ -n "$(find data -name '*.sql' -newer "$PROJECT" -print -quit)" ]; then
    stale=1
fi
if [ "$stale" = 1 ]; then
    "$BUILD/bin/zvgenerate" --seed "$SEED" --out "$OUT"
    echo "$SEED" >"$OUT/seed"
fi

# Qt warns on standard error when it has no runtime folder; give it one so that standard error
# carries only what the procedures report.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$OUT/runtime"
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi

log="$OUT/messages.log"
times="$OUT/times.txt"
status=0
"$BUILD/bin/calcrun" --program-dir "$OUT/program" "$PROJECT" "${STEPS[@]}" >"$times" 2>"$log" || status=$?

# Each step's time as the runner measured it; a step the runner did not report gets none.
declare -A seconds=()
while read -r step value _; do
    [ -n "${step:-}" ] && [[ "${value:-}" =~ ^[0-9.]+$ ]] && seconds[$step]=$value
done <"$times"

for step in "${STEPS[@]}"; do
    printf '%-10s %s\n' "$step" "${seconds[$step]:-(no time reported)} ${seconds[$step]:+seconds}"
done

messages=$(grep -c . "$log" || true)
if [ "$messages" -gt 0 ]; then
    echo "$messages message lines on standard error (all in $log), the first ones:"
    head -n 5 "$log" | sed 's/^/  /'
fi
if [ "$status" -ne 0 ]; then
    echo "calcrun exited with status $status"
fi

# The sum of the named steps' times, or "unknown" when one of them reported none.
sum_of() {
    local total=0 step
    for step in "$@"; do
        [ -n "${seconds[$step]:-}" ] || { echo unknown; return; }
        total=$(awk -v t="$total" -v s="${seconds[$step]}" 'BEGIN { printf "%.3f", t + s }')
    done
    echo "$total"
}

units=$(sum_of building install)
parts=$(sum_of part1 part2 part3 part4 part5)
chain=$(sum_of "${STEPS[@]}")
echo "unit prices: $units seconds"
echo "part costs: $parts seconds"
echo "whole chain: $chain seconds"

# 计算 of one unit price of each kind in the unit-price window, on the calculated project: the
# flattening and machine-cost rebuild of its kind, the unit price, the machines of the other results.
single_times="$OUT/single-times.txt"
"$BUILD/bin/calcrun" --program-dir "$OUT/program" "$PROJECT" building=500 install=150 >"$single_times" \
    2>>"$log" || status=$?
single_building=$(awk '$1 == "building=500" { print $2 }' "$single_times")
single_install=$(awk '$1 == "install=150" { print $2 }' "$single_times")
echo "one unit price: ${single_building:-unknown} seconds building, ${single_install:-unknown} seconds installation"

# The part items editor opened offscreen on the project, its five pages loaded and page 1 shown.
"$BUILD/bin/itemspage" --program-dir "$OUT/program" "$PROJECT" 2>>"$log" | sed 's/ (.*//' || true

# The reports of the calculated project, each into a PDF file; the time is the drawing's, from
# reading the tables to the last page recorded.
REPORTS=(total building electromechanical metal temporary independent yearly fundflow
    building-summary install-summary materials machines groups mixes utilities labour staff
    quantities main-materials labour-hours)
report_times="$OUT/report-times.txt"
report_status=0
"$BUILD/bin/reportrun" "$PROJECT" "$OUT/reports" "${REPORTS[@]}" >"$report_times" 2>>"$log" || report_status=$?
while read -r name pages drawing pdf; do
    printf '%-17s %4s pages  %s seconds (PDF %s)\n' "$name" "$pages" "$drawing" "$pdf"
done <"$report_times"
if [ "$report_status" -ne 0 ]; then
    echo "reportrun exited with status $report_status"
fi
reports=$(awk -v n="${#REPORTS[@]}" '{ s += $3; c++ } END { if (c != n) print "unknown"; else printf "%.3f", s }' \
    "$report_times")
echo "reports: $reports seconds"

# The export of the whole workbook, every table ticked, as 输出结果到"EXCEL"文件 writes it: the time of the
# whole export, and how long it held the project, as the export measured it: the copy of the one state
# its tables are read from, which another program's save waits for in the rollback-journal mode.
export_times="$OUT/export-times.txt"
export_status=0
"$BUILD/bin/reportrun" --program-dir "$OUT/program" "$PROJECT" "$OUT/reports" export >"$export_times" 2>>"$log" ||
    export_status=$?
exported=$(awk '$1 == "export" { printf "%.3f", $3; found = 1 } END { if (!found) print "unknown" }' "$export_times")
export_held=$(awk '$1 == "export" { printf "%.3f", $4 }' "$export_times")
worksheets=$(awk '$1 == "export" { print $2 }' "$export_times")
if [ "$export_status" -ne 0 ]; then
    echo "reportrun exited with status $export_status exporting the workbook"
fi
echo "export: $exported seconds (${worksheets:-0} worksheets; project held ${export_held:-unknown} seconds)"

# The analysis sheet of every calculated unit price, drawn one after the other on one surface.
sheet_times="$OUT/sheet-times.txt"
sheet_status=0
"$BUILD/bin/reportrun" --program-dir "$OUT/program" "$PROJECT" "$OUT/reports" sheets >"$sheet_times" 2>>"$log" || sheet_status=$?
sheets=$(awk '$1 == "sheets" { printf "%.3f", $3; found = 1 } END { if (!found) print "unknown" }' "$sheet_times")
count=$(awk '$1 == "sheets" { print $2 }' "$sheet_times")
if [ "$sheet_status" -ne 0 ]; then
    echo "reportrun exited with status $sheet_status drawing the sheets"
fi
echo "analysis sheets: $sheets seconds (${count:-0} sheets)"
[ "$chain" != unknown ] && [ "$status" -eq 0 ] && [ "$reports" != unknown ] && [ "$report_status" -eq 0 ] &&
    [ "$exported" != unknown ] && [ "$export_status" -eq 0 ] && [ "$sheets" != unknown ] && [ "$sheet_status" -eq 0 ]
