#!/usr/bin/env bash
# Throughput and memory benchmark of tpx.
#
# Builds tpx in Release (build-bench/), builds the line copier bench/linecopy.cpp,
# generates compiler-style inputs with tools/gen_asm.py and prints, for each
# input, the wall time, lines per second and peak resident memory of tpx with
# the default switches and with every switch on but R (and B on the small
# model), beside the same figures for cat and for the line copier. It times
# the data-segment pass (switches F and T) on data segments of random
# strings, a third of them repeated, far more than the constant list holds. Then it
# times switch R on three sizes beside the plain run of the same input,
# prints how much R adds (as a share of the plain run's time) and the growth
# exponent of R's times.
#
# Not part of the test run. Usage: bench/run_bench.sh
#
# Environment:
#   TPX_BIN            tpx binary to measure (default build-bench/tpx, built
#                      here; when set, nothing is built but the line copier)
#   BENCH_LINES        sizes of the small-model inputs (default "10000 100000 1000000")
#   BENCH_LARGE_LINES  sizes of the large-model inputs (default "1000000")
#   BENCH_SHAPE_LINES  size of the input-shape rows (default "1000000"; empty skips)
#   BENCH_DATA_LINES   string constants of the data-segment inputs (default
#                      "100000 1000000"; empty skips)
#   BENCH_R_LINES      sizes for switch R (default "10000 100000 1000000"; empty skips)
#   BENCH_R_TIMEOUT    seconds after which an R run is stopped (default 1800)
#   BENCH_SEED         generator seed (default 1)
#   BENCH_KEEP         1 keeps the temporary folder with inputs and outputs
set -euo pipefail
export LC_ALL=C

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$ROOT/build-bench
LINECOPY=$BUILD/linecopy
SIZES=${BENCH_LINES-10000 100000 1000000}
LARGE_SIZES=${BENCH_LARGE_LINES-1000000}
R_SIZES=${BENCH_R_LINES-10000 100000 1000000}
R_TIMEOUT=${BENCH_R_TIMEOUT:-1800}
SEED=${BENCH_SEED:-1}
ALL_SMALL=+ACEFHIJMPST17
ALL_LARGE=+ACEFHIJMPST17B

die() { echo "run_bench: $*" >&2; exit 1; }

# ----- tools -------------------------------------------------------------
if [[ ! -x /usr/bin/time ]]; then
    echo "installing the time package for /usr/bin/time" >&2
    apt-get install -y time >/dev/null 2>&1 ||
        { apt-get update >/dev/null && apt-get install -y time >/dev/null; } ||
        die "/usr/bin/time is missing and could not be installed"
fi
command -v python3 >/dev/null || die "python3 is needed for tools/gen_asm.py"

mkdir -p "$BUILD"
if [[ -z ${TPX_BIN:-} ]]; then
    echo "building tpx (Release) in $BUILD" >&2
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$BUILD" -j --target tpx >/dev/null
    TPX_BIN=$BUILD/tpx
fi
[[ -x $TPX_BIN ]] || die "no tpx binary at $TPX_BIN"
TPX_BIN=$(cd "$(dirname "$TPX_BIN")" && pwd)/$(basename "$TPX_BIN")
if [[ ! -x $LINECOPY || $ROOT/bench/linecopy.cpp -nt $LINECOPY ]]; then
    g++ -O2 -std=c++20 -o "$LINECOPY" "$ROOT/bench/linecopy.cpp"
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tpx-bench.XXXXXX")
if [[ ${BENCH_KEEP:-0} == 1 ]]; then
    echo "inputs and outputs stay in $WORK" >&2
else
    trap 'rm -rf "$WORK"' EXIT
fi
# tpx makes its temporary files in the current folder
cd "$WORK"

# ----- measuring ----------------------------------------------------------

# run_timed STDOUT_FILE CMD...: runs CMD with its output to STDOUT_FILE and
# sets T_RC (exit code), T_WALL (seconds, from the shell's microsecond clock,
# finer than time's %e) and T_KB (peak resident memory from /usr/bin/time).
run_timed() {
    local out=$1 t0 t1
    shift
    T_RC=0
    t0=$EPOCHREALTIME
    /usr/bin/time -f '%e %M' -o "$WORK/time.txt" "$@" >"$out" 2>"$WORK/stderr.txt" || T_RC=$?
    t1=$EPOCHREALTIME
    T_WALL=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')
    T_KB=$(tail -n 1 "$WORK/time.txt" | awk '{ print $2 }')
}

# run_tpx INPUT SWITCHES...: tpx on INPUT; exit codes 0 and 255 (a warning
# was printed) are both a finished run. Sets T_OK to 1 or 0.
run_tpx() {
    local in=$1
    shift
    rm -f "$WORK/tpx.out"
    # the switch variables of the user's environment stay out of the runs
    run_timed /dev/null timeout "$TIMEOUT" env -u TPX -u TPX.1 \
        "$TPX_BIN" "{$in" "}$WORK/tpx.out" "$@"
    T_OK=0
    if [[ $T_RC == 0 || $T_RC == 255 ]] && [[ -s $WORK/tpx.out ]]; then
        T_OK=1
    fi
}

rate() {  # rate LINES SECONDS
    awk -v n="$1" -v s="$2" 'BEGIN { if (s > 0) printf "%d", n / s; else print "-" }'
}
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "-" }'; }

# figures SECONDS KB LINES OK RC: the three columns of one program
figures() {
    if [[ $4 == 1 ]]; then
        printf '%8s %10s %7s' "$1" "$(rate "$3" "$1")" "$(mb "$2")"
    else
        printf '%8s %10s %7s' "failed" "rc=$5" "-"
    fi
}

generate() {  # generate FILE LINES [--large]
    python3 "$ROOT/tools/gen_asm.py" --lines "$2" --seed "$SEED" ${3:+"$3"} -o "$1"
}

echo "tpx: $TPX_BIN"
echo "cores: $(nproc), seed $SEED; times are wall seconds, memory is peak RSS in MB"
echo

# ----- throughput ---------------------------------------------------------
TIMEOUT=0   # no limit
inputs=()
for n in $SIZES; do inputs+=("small:$n"); done
for n in $LARGE_SIZES; do inputs+=("large:$n"); done

if ((${#inputs[@]})); then
    printf '%-13s %-16s | %-27s | %-27s | %-27s | %s\n' "input" "switches" \
        "tpx" "cat" "linecopy" "tpx/"
    printf '%-13s %-16s | %8s %10s %7s | %8s %10s %7s | %8s %10s %7s | %s\n' \
        "" "" s lines/s MB s lines/s MB s lines/s MB copy
fi
for spec in ${inputs[@]+"${inputs[@]}"}; do
    model=${spec%%:*}
    n=${spec#*:}
    in=$WORK/$model-$n.asm
    if [[ $model == large ]]; then
        generate "$in" "$n" --large
        sets=("+B" "$ALL_LARGE")
    else
        generate "$in" "$n"
        sets=("" "$ALL_SMALL")
    fi
    lines=$(wc -l <"$in")

    run_timed "$WORK/cat.out" cat "$in"
    cat_s=$T_WALL cat_kb=$T_KB cat_rc=$T_RC cat_ok=$([[ $T_RC == 0 ]] && echo 1 || echo 0)
    run_timed /dev/null "$LINECOPY" "$in" "$WORK/copy.out"
    copy_s=$T_WALL copy_kb=$T_KB copy_rc=$T_RC copy_ok=$([[ $T_RC == 0 ]] && echo 1 || echo 0)
    rm -f "$WORK/cat.out" "$WORK/copy.out"

    for sw in "${sets[@]}"; do
        if [[ -n $sw ]]; then run_tpx "$in" "$sw"; else run_tpx "$in"; fi
        tpx_s=$T_WALL tpx_kb=$T_KB tpx_ok=$T_OK tpx_rc=$T_RC
        printf '%-13s %-16s | %s | %s | %s | %s\n' "$model $lines" "${sw:-(default)}" \
            "$(figures "$tpx_s" "$tpx_kb" "$lines" "$tpx_ok" "$tpx_rc")" \
            "$(figures "$cat_s" "$cat_kb" "$lines" "$cat_ok" "$cat_rc")" \
            "$(figures "$copy_s" "$copy_kb" "$lines" "$copy_ok" "$copy_rc")" \
            "$([[ $tpx_ok == 1 ]] && ratio "$tpx_s" "$copy_s" || echo -)"
    done
    rm -f "$in" "$WORK/tpx.out"
done

# ----- shapes that once cost more than their length ------------------------
# The generated input with its function entries renamed (no PUSH BP, so no
# function ends a look ahead), a file of labels alone, and one function of
# the whole size with a label and a jump every six lines, beside the
# ordinary input of the same size.
SHAPE_SIZES=${BENCH_SHAPE_LINES-1000000}
TIMEOUT=0
if [[ -n $SHAPE_SIZES ]]; then
    echo
    echo "input shapes (default switches):"
    printf '%-22s %9s %9s %10s %7s\n' shape lines s lines/s MB
fi
for n in $SHAPE_SIZES; do
    generate "$WORK/shape-ordinary.asm" "$n"
    sed 's/^\([A-Za-z_0-9]*\): PUSH BP/\1: PUSH AX/' "$WORK/shape-ordinary.asm" \
        >"$WORK/shape-frameless.asm"
    python3 - "$n" "$WORK" <<'PY'
import sys
n, work = int(sys.argv[1]), sys.argv[2]
with open(work + "/shape-labels.asm", "w") as f:
    f.write(" CSEG\r\n")
    for i in range(n):
        f.write("L%d_:\r\n" % i)
with open(work + "/shape-one-function.asm", "w") as f:
    f.write(" CSEG\r\nf_: PUSH BP\r\n MOV BP,SP\r\n")
    for i in range(n // 6):
        f.write(" MOV AX,WORD _a_\r\n ADD AX,%d\r\n CMP AX,5\r\n JZ L%d_\r\n"
                " MOV WORD _b_,AX\r\nL%d_:\r\n" % (i, i, i))
    f.write(" POP BP\r\n RET\r\n")
PY
    for shape in ordinary frameless labels one-function; do
        in=$WORK/shape-$shape.asm
        lines=$(wc -l <"$in")
        run_tpx "$in"
        # a file of labels alone writes only the header: any exit is a run
        if [[ $T_RC == 0 || $T_RC == 255 ]]; then
            printf '%-22s %9s %9s %10s %7s\n' "$shape" "$lines" "$T_WALL" \
                "$(rate "$lines" "$T_WALL")" "$(mb "$T_KB")"
        else
            printf '%-22s %9s %9s\n' "$shape" "$lines" "failed (rc=$T_RC)"
        fi
        rm -f "$in" "$WORK/tpx.out"
    done
done

# ----- data segment -------------------------------------------------------
DATA_SIZES=${BENCH_DATA_LINES-100000 1000000}
TIMEOUT=0
if [[ -n $DATA_SIZES ]]; then
    echo
    echo "data segment of random strings (+F +T against the default switches):"
    printf '%10s %-10s %9s %10s %7s\n' strings switches s lines/s MB
fi
for n in $DATA_SIZES; do
    in=$WORK/data-$n.asm
    python3 - "$n" "$SEED" "$in" <<'PY'
import random, sys
n, seed, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
r = random.Random(seed)
texts = []
with open(path, "w") as f:
    f.write(" DSEG\r\n")
    for i in range(n):
        if texts and r.random() < 0.33:
            text = r.choice(texts)[r.randint(0, 3):] or "x"
        else:
            text = "".join(r.choice("abcdefgh ") for _ in range(r.randint(3, 30)))
            texts.append(text)
        f.write("__%d DB '%s',0\r\n" % (i, text))
PY
    for sw in "" "+FT"; do
        if [[ -n $sw ]]; then run_tpx "$in" "$sw"; else run_tpx "$in"; fi
        if [[ $T_OK == 1 ]]; then
            printf '%10s %-10s %9s %10s %7s\n' "$n" "${sw:-(default)}" "$T_WALL" \
                "$(rate "$n" "$T_WALL")" "$(mb "$T_KB")"
        else
            printf '%10s %-10s %9s\n' "$n" "${sw:-(default)}" "failed (rc=$T_RC)"
        fi
    done
    rm -f "$in" "$WORK/tpx.out"
done

# ----- switch R -----------------------------------------------------------
[[ -n $R_SIZES ]] || exit 0
echo
echo "switch R (+R) beside the plain run, small model, stopped after ${R_TIMEOUT}s:"
printf '%10s %9s %9s %10s %7s %9s\n' lines "plain s" "+R s" "+R lines/s" MB "R adds"
TIMEOUT=$R_TIMEOUT
points=()
for n in $R_SIZES; do
    in=$WORK/r-$n.asm
    generate "$in" "$n"
    lines=$(wc -l <"$in")
    run_tpx "$in"
    plain_s=$T_WALL
    run_tpx "$in" +R
    if [[ $T_OK == 1 ]]; then
        # the time R adds, as a share of the plain run's time
        adds=$(awk -v r="$T_WALL" -v p="$plain_s" \
            'BEGIN { if (p > 0) printf "%.2fx", (r - p) / p; else print "-" }')
        printf '%10s %9s %9s %10s %7s %9s\n' "$lines" "$plain_s" "$T_WALL" \
            "$(rate "$lines" "$T_WALL")" "$(mb "$T_KB")" "$adds"
        points+=("$lines:$T_WALL")
    elif [[ $T_RC == 124 ]]; then
        printf '%10s %9s\n' "$lines" "timeout"
    else
        printf '%10s %9s\n' "$lines" "failed (rc=$T_RC)"
    fi
    rm -f "$in" "$WORK/tpx.out"
done

# the exponent k of time ~ lines^k between two measured points
slope() {
    awk -v p="$1" -v q="$2" 'BEGIN {
        split(p, a, ":"); split(q, b, ":")
        if (a[2] > 0 && b[2] > 0 && b[1] != a[1])
            printf "%.2f", log(b[2] / a[2]) / log(b[1] / a[1])
        else
            print "-"
    }'
}
if ((${#points[@]} >= 2)); then
    echo
    echo "growth exponent (log-log slope of time against lines):"
    for ((k = 1; k < ${#points[@]}; k++)); do
        printf '  %s -> %s lines: %s\n' "${points[k - 1]%%:*}" "${points[k]%%:*}" \
            "$(slope "${points[k - 1]}" "${points[k]}")"
    done
    if ((${#points[@]} > 2)); then
        printf '  %s -> %s lines (first to last): %s\n' "${points[0]%%:*}" \
            "${points[-1]%%:*}" "$(slope "${points[0]}" "${points[-1]}")"
    fi
fi
