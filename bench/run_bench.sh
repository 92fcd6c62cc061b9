#!/usr/bin/env bash
# Throughput and memory benchmark of tpx.
#
# Builds tpx and tpx-stages (bench/stages.cpp) in Release (build-bench/) and
# the line copier bench/linecopy.cpp, generates compiler-style inputs with
# tools/gen_asm.py and prints:
#
#  1. one table, tpx beside the line copier on the same files: for the small
#     and the large model at 10 thousand, 100 thousand and 1 million lines,
#     tpx with the default switches, with every switch but R and with R alone
#     (the large model's runs all have B, which its LRET lines need): wall
#     time (best of BENCH_REPEAT runs), peak resident memory (the largest of
#     those runs, from /usr/bin/time -v), and tpx's time over the copier's;
#     then whether the targets are met at the largest size (tpx at most 5
#     times the copier with the default switches and 7 times with every
#     switch but R, peak memory under 8 MB in every row);
#  2. the stages of a small-model run (read, parse, write, the rules for each
#     of the three switch sets) in nanoseconds of processor time per input
#     line at each size,
#     from tpx-stages of the same build, with each stage's growth exponent
#     between the first and the last size (1.00 is linear);
#  3. input shapes that once cost more than their length, and the
#     data-segment pass (switches F and T) on data segments of random
#     strings, a third of them repeated, far more than the constant list
#     holds;
#  4. with BENCH_COUNT_LINES, the instructions tpx and the copier execute at
#     those sizes (valgrind's callgrind), which other work on the machine
#     does not change.
#
# Not part of the test run.  Usage: bench/run_bench.sh
# A quick run: BENCH_LINES=10000 BENCH_REPEAT=1 BENCH_SHAPE_LINES= BENCH_DATA_LINES= bench/run_bench.sh
#
# Environment:
#   BENCH_LINES        input sizes of the table and the stages (default "10000 100000 1000000")
#   BENCH_MODELS       models of the table (default "small large")
#   BENCH_REPEAT       runs of each measurement, the best one counts (default 3)
#   BENCH_STAGES       0 skips the stages
#   BENCH_SHAPE_LINES  size of the input-shape rows (default "1000000"; empty skips)
#   BENCH_DATA_LINES   string constants of the data-segment inputs (default
#                      "100000 1000000"; empty skips)
#   BENCH_COUNT_LINES  sizes of the instruction counts (default none; "100000" takes minutes)
#   BENCH_TIMEOUT      seconds after which a tpx run is stopped (default 1800)
#   BENCH_SEED         generator seed (default 1)
#   BENCH_BUILD        build folder (default build-bench)
#   BENCH_JOBS         build jobs (default 6)
#   BENCH_KEEP         1 keeps the temporary folder with inputs and outputs
set -euo pipefail
export LC_ALL=C

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${BENCH_BUILD:-$ROOT/build-bench}
SIZES=${BENCH_LINES-10000 100000 1000000}
MODELS=${BENCH_MODELS-small large}
REPEAT=${BENCH_REPEAT:-3}
TIMEOUT=${BENCH_TIMEOUT:-1800}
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
BUILD=$(cd "$BUILD" && pwd)
echo "building tpx and tpx-stages (Release) in $BUILD" >&2
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j "${BENCH_JOBS:-6}" --target tpx tpx-stages >/dev/null
TPX_BIN=$BUILD/tpx
STAGES_BIN=$BUILD/tpx-stages
LINECOPY=$BUILD/linecopy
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

# run_once CMD...: runs CMD, output discarded; sets T_RC (exit code), T_WALL
# (elapsed seconds) and T_CPU (user and system seconds), both from the
# shell's clock, finer than the hundredths of /usr/bin/time, and T_KB (peak
# resident memory, from /usr/bin/time -v).
run_once() {
    local TIMEFORMAT='%3R %3U %3S'
    T_RC=0
    { time /usr/bin/time -v -o "$WORK/time.txt" "$@" >/dev/null 2>"$WORK/stderr.txt"; } \
        2>"$WORK/clock.txt" || T_RC=$?
    T_WALL=$(awk '{ printf "%.3f", $1 }' "$WORK/clock.txt")
    T_CPU=$(awk '{ printf "%.3f", $2 + $3 }' "$WORK/clock.txt")
    T_KB=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$WORK/time.txt")
}

# best CHECK CMD...: REPEAT runs of CMD; B_WALL is the best wall time, B_CPU
# the best processor time, B_KB the largest peak memory, B_OK 1 when every run passed CHECK (a function
# of T_RC), B_RC the exit code of the last run.
best() {
    local check=$1 k
    shift
    B_WALL= B_CPU= B_KB=0 B_OK=1
    for ((k = 0; k < REPEAT; k++)); do
        rm -f "$WORK/tpx.out"
        run_once "$@"
        B_RC=$T_RC
        if ! $check; then B_OK=0; return; fi
        if [[ -z $B_WALL ]] || awk -v a="$T_WALL" -v b="$B_WALL" 'BEGIN { exit !(a < b) }'; then
            B_WALL=$T_WALL
        fi
        if [[ -z $B_CPU ]] || awk -v a="$T_CPU" -v b="$B_CPU" 'BEGIN { exit !(a < b) }'; then
            B_CPU=$T_CPU
        fi
        if ((T_KB > B_KB)); then B_KB=$T_KB; fi
    done
}

# Exit codes 0 and 255 (a warning was printed) are both a finished tpx run,
# when the output is there.
tpx_finished() { [[ ($T_RC == 0 || $T_RC == 255) && -s $WORK/tpx.out ]]; }
exited_zero() { [[ $T_RC == 0 ]]; }

# tpx_best INPUT [SWITCHES]: the user's switch variables stay out of the runs.
tpx_best() {
    local in=$1
    shift
    best tpx_finished timeout "$TIMEOUT" env -u TPX -u TPX.1 \
        "$TPX_BIN" "{$in" "}$WORK/tpx.out" "$@"
    rm -f "$WORK/tpx.out"
}

rate() { awk -v n="$1" -v s="$2" 'BEGIN { if (s > 0) printf "%.2f", n / s / 1e6; else print "-" }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "-" }'; }
# the table's row format: model, lines, switches, tpx wall, processor time
# and MB, the same of the copier, the two ratios
row() { printf '%-5s %8s %-16s %7s %7s %5s %7s %7s %5s %5s %5s\n' "$@"; }
generate() {  # generate FILE LINES MODEL
    local large=
    [[ $3 == large ]] && large=--large
    python3 "$ROOT/tools/gen_asm.py" --lines "$2" --seed "$SEED" $large -o "$1"
}
# larger A B: the larger of two figures, either of which may be "-"
larger() {
    awk -v a="$1" -v b="$2" 'BEGIN {
        if (a == "-" || a == "") print b; else if (b == "-" || b == "") print a
        else print (b + 0 > a + 0 ? b : a)
    }'
}
# the exponent k of time ~ lines^k between two points
slope() {
    awk -v n1="$1" -v t1="$2" -v n2="$3" -v t2="$4" 'BEGIN {
        if (t1 > 0 && t2 > 0 && n1 != n2) printf "%.2f", log(t2 / t1) / log(n2 / n1)
        else print "-"
    }'
}

# 10004 as 10k, 1000059 as 1M
short() {
    awk -v n="$1" 'BEGIN {
        if (n >= 999500) printf "%.0fM", n / 1e6
        else if (n >= 999.5) printf "%.0fk", n / 1e3
        else printf "%d", n
    }'
}

largest=
for n in $SIZES; do largest=$n; done

echo "tpx $(git -C "$ROOT" describe --always --dirty 2>/dev/null || echo '?'), Release build;" \
    "$(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
echo "seed $SEED; wall seconds, best of $REPEAT runs; peak resident MB, largest of them"

# ----- tpx beside the line copier ---------------------------------------------
# verdict figures at the largest size
declare -A worst_ratio=() worst_cpu=()
peak_kb=0
failures=0
if [[ -n $SIZES && -n $MODELS ]]; then
    echo "wall: elapsed seconds; cpu: user and system seconds; MB: peak resident memory"
    echo
    printf '%-32s %-21s %-21s %s\n' "" "tpx" "copier" "tpx/copier"
    row model lines switches wall cpu MB wall cpu MB wall cpu
fi
for model in $MODELS; do
    if [[ $model == large ]]; then
        sets=("+B:default" "$ALL_LARGE:all" "+BR:R")
    else
        sets=(":default" "$ALL_SMALL:all" "+R:R")
    fi
    for n in $SIZES; do
        in=$WORK/$model-$n.asm
        generate "$in" "$n" "$model"
        lines=$(wc -l <"$in")
        best exited_zero "$LINECOPY" "$in" "$WORK/copy.out"
        copy_s=$B_WALL copy_cpu=$B_CPU copy_kb=$B_KB copy_ok=$B_OK
        rm -f "$WORK/copy.out"
        [[ $copy_ok == 1 ]] || die "the line copier failed on $in"
        for entry in "${sets[@]}"; do
            sw=${entry%:*} kind=${entry##*:}
            if [[ -n $sw ]]; then tpx_best "$in" "$sw"; else tpx_best "$in"; fi
            if [[ $B_OK == 1 ]]; then
                r=$(ratio "$B_WALL" "$copy_s")
                c=$(ratio "$B_CPU" "$copy_cpu")
                row "$model" "$lines" "${sw:-(default)}" "$B_WALL" "$B_CPU" "$(mb "$B_KB")" \
                    "$copy_s" "$copy_cpu" "$(mb "$copy_kb")" "$r" "$c"
                if ((B_KB > peak_kb)); then peak_kb=$B_KB; fi
                if [[ $n == "$largest" ]]; then
                    worst_ratio[$kind]=$(larger "${worst_ratio[$kind]:-}" "$r")
                    worst_cpu[$kind]=$(larger "${worst_cpu[$kind]:-}" "$c")
                fi
            else
                printf '%-5s %8s %-16s %s\n' "$model" "$lines" "${sw:-(default)}" \
                    "failed (rc=$B_RC)"
                failures=$((failures + 1))
            fi
        done
        rm -f "$in"
    done
done

verdict() {  # verdict VALUE LIMIT: "met" when VALUE <= LIMIT
    awk -v v="$1" -v l="$2" 'BEGIN { print (v != "" && v + 0 <= l + 0 ? "met" : "NOT met") }'
}
if [[ -n $largest && -n $MODELS ]]; then
    echo
    echo "targets at $largest lines, the worse model's wall ratio ($failures failed runs):"
    echo "  default switches at most 5x the copier: ${worst_ratio[default]:--}x," \
        "$(verdict "${worst_ratio[default]:-}" 5) (cpu ${worst_cpu[default]:--}x)"
    echo "  every switch but R at most 7x: ${worst_ratio[all]:--}x," \
        "$(verdict "${worst_ratio[all]:-}" 7) (cpu ${worst_cpu[all]:--}x)"
    echo "  peak memory under 8 MB in every row: $(mb "$peak_kb") MB, $(verdict "$peak_kb" 8191)"
fi

# ----- stages ---------------------------------------------------------------
if [[ ${BENCH_STAGES:-1} != 0 && -n $SIZES ]]; then
    declare -A ns=()
    sizes=()
    for n in $SIZES; do
        in=$WORK/stages-$n.asm
        generate "$in" "$n" small
        lines=$(wc -l <"$in")
        sizes+=("$lines")
        # the stages program writes its output and temporary files here
        env -u TPX -u TPX.1 "$STAGES_BIN" --repeat "$REPEAT" "$in" - "$ALL_SMALL" +R \
            >"$WORK/stages.txt" || die "tpx-stages failed on $in"
        while read -r stage secs sw; do
            case $stage:$sw in
                rules:-) key="rules (default)" ;;
                rules:$ALL_SMALL) key="rules (all but R)" ;;
                rules:+R) key="rules (R alone)" ;;
                total:-) key="total (default)" ;;
                total:*) continue ;;
                *) key=$stage ;;
            esac
            ns[$key:$lines]=$secs
        done <"$WORK/stages.txt"
        rm -f "$in"
    done
    echo
    echo "stages of a small-model run, processor ns per input line (tpx-stages, same build),"
    echo "and growth:"
    echo "the exponent of time against lines from one size to the next (1.00 is linear)"
    printf '%-18s' stage
    for l in "${sizes[@]}"; do printf ' %8s' "$(short "$l")"; done
    for ((k = 1; k < ${#sizes[@]}; k++)); do
        printf ' %10s' "$(short "${sizes[k - 1]}")-$(short "${sizes[k]}")"
    done
    echo
    for key in read parse write "rules (default)" "rules (all but R)" "rules (R alone)" \
        "total (default)"; do
        printf '%-18s' "$key"
        for l in "${sizes[@]}"; do
            printf ' %8s' "$(awk -v s="${ns[$key:$l]}" -v n="$l" 'BEGIN { printf "%.0f", s / n * 1e9 }')"
        done
        for ((k = 1; k < ${#sizes[@]}; k++)); do
            printf ' %10s' "$(slope "${sizes[k - 1]}" "${ns[$key:${sizes[k - 1]}]}" \
                "${sizes[k]}" "${ns[$key:${sizes[k]}]}")"
        done
        echo
    done
fi

# ----- shapes that once cost more than their length ------------------------
# The generated input with its function entries renamed (no PUSH BP, so no
# function ends a look ahead), a file of labels alone, and one function of
# the whole size with a label and a jump every six lines, beside the
# ordinary input of the same size.
SHAPE_SIZES=${BENCH_SHAPE_LINES-1000000}
if [[ -n $SHAPE_SIZES ]]; then
    echo
    echo "input shapes (default switches):"
    printf '%-14s %9s %7s %8s %6s\n' shape lines "tpx s" "Mlines/s" MB
fi
# a file of labels alone writes only the header: any exit is a run
tpx_exited() { [[ $T_RC == 0 || $T_RC == 255 ]]; }
for n in $SHAPE_SIZES; do
    generate "$WORK/shape-ordinary.asm" "$n" small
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
        best tpx_exited timeout "$TIMEOUT" env -u TPX -u TPX.1 \
            "$TPX_BIN" "{$in" "}$WORK/tpx.out"
        if [[ $B_OK == 1 ]]; then
            printf '%-14s %9s %7s %8s %6s\n' "$shape" "$lines" "$B_WALL" \
                "$(rate "$lines" "$B_WALL")" "$(mb "$B_KB")"
        else
            printf '%-14s %9s %s\n' "$shape" "$lines" "failed (rc=$B_RC)"
        fi
        rm -f "$in" "$WORK/tpx.out"
    done
done

# ----- data segment -------------------------------------------------------
DATA_SIZES=${BENCH_DATA_LINES-100000 1000000}
if [[ -n $DATA_SIZES ]]; then
    echo
    echo "data segment of random strings (+FT beside the default switches):"
    printf '%9s %-9s %7s %8s %6s\n' strings switches "tpx s" "Mlines/s" MB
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
        if [[ -n $sw ]]; then tpx_best "$in" "$sw"; else tpx_best "$in"; fi
        if [[ $B_OK == 1 ]]; then
            printf '%9s %-9s %7s %8s %6s\n' "$n" "${sw:-(default)}" "$B_WALL" \
                "$(rate "$n" "$B_WALL")" "$(mb "$B_KB")"
        else
            printf '%9s %-9s %s\n' "$n" "${sw:-(default)}" "failed (rc=$B_RC)"
        fi
    done
    rm -f "$in"
done
# ----- instructions -------------------------------------------------------
# Instruction counts from valgrind's callgrind tool do not depend on what
# else the machine runs: a check of the table's ratios on a shared machine.
COUNT_SIZES=${BENCH_COUNT_LINES-}
if [[ -n $COUNT_SIZES ]]; then
    command -v valgrind >/dev/null || die "valgrind is needed for BENCH_COUNT_LINES"
    echo
    echo "instructions executed (valgrind --tool=callgrind; millions):"
    printf '%-5s %8s %-16s %9s %9s %6s\n' model lines switches tpx copy ratio
fi
# instructions CMD...: sets I_COUNT to the instructions CMD executed
instructions() {
    rm -f "$WORK/callgrind.out"
    env -u TPX -u TPX.1 valgrind --tool=callgrind --callgrind-out-file="$WORK/callgrind.out" "$@" \
        >/dev/null 2>"$WORK/stderr.txt" || true
    I_COUNT=$(awk '/^summary:/ { print $2 }' "$WORK/callgrind.out" 2>/dev/null)
}
millions() { awk -v n="$1" 'BEGIN { printf "%.1f", n / 1e6 }'; }
for n in $COUNT_SIZES; do
    for model in $MODELS; do
        if [[ $model == large ]]; then
            sets=("+B" "$ALL_LARGE" "+BR")
        else
            sets=("" "$ALL_SMALL" "+R")
        fi
        in=$WORK/count-$model-$n.asm
        generate "$in" "$n" "$model"
        lines=$(wc -l <"$in")
        instructions "$LINECOPY" "$in" "$WORK/copy.out"
        copy_i=$I_COUNT
        rm -f "$WORK/copy.out"
        for sw in "${sets[@]}"; do
            instructions "$TPX_BIN" "{$in" "}$WORK/tpx.out" ${sw:+"$sw"}
            if [[ -n $I_COUNT && -s $WORK/tpx.out ]]; then
                printf '%-5s %8s %-16s %9s %9s %6s\n' "$model" "$lines" "${sw:-(default)}" \
                    "$(millions "$I_COUNT")" "$(millions "$copy_i")" "$(ratio "$I_COUNT" "$copy_i")"
            else
                printf '%-5s %8s %-16s %s\n' "$model" "$lines" "${sw:-(default)}" "failed"
            fi
            rm -f "$WORK/tpx.out"
        done
        rm -f "$in"
    done
done

echo
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
