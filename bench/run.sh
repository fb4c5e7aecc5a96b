#!/usr/bin/env bash
# Runs every benchmark binary of a build and writes one table: each of our cases beside
# its yardstick and the naive Qt way, as medians of repetitions that run interleaved
# (in random order), and their ratios. Absolute times on a shared machine drift from
# run to run; ratios measured side by side in one run do not.
#
#   bench/run.sh [BINARY...]        e.g. bench/run.sh sortedlist_bench ui_bench
#
# Environment:
#   YM_BENCH_BIN      folder of the binaries (default build/release/bin)
#   YM_BENCH_OUT      folder for the JSON results and table.md (default build/bench-results)
#   YM_BENCH_REPS     repetitions per case (default 5)
#   YM_BENCH_FILTER   a Google Benchmark filter (regular expression) for every binary
#   YM_BENCH_CPUS     CPUs to pin the runs to with taskset, e.g. "4-7"
#   YM_BENCH_LARGE    passed on: 1 adds the 1,000,000-record cases of ado_bench
#
# Names pair up by their case: BM_X_Ours, BM_X_Yardstick and BM_X_Naive (or _NaiveQt,
# or a Qt_ prefix) with the same arguments are one row; a name without a role is ours.
set -euo pipefail
cd "$(dirname "$0")/.."

bin=${YM_BENCH_BIN:-build/release/bin}
out=${YM_BENCH_OUT:-build/bench-results}
reps=${YM_BENCH_REPS:-5}
mkdir -p "$out"

if [[ $# -gt 0 ]]; then
    binaries=("$@")
else
    binaries=()
    for f in "$bin"/*_bench; do
        [[ -x $f ]] && binaries+=("$(basename "$f")")
    done
fi
if [[ ${#binaries[@]} -eq 0 ]]; then
    echo "no benchmark binaries in $bin (build the release preset first)" >&2
    exit 1
fi

pin=()
if [[ -n ${YM_BENCH_CPUS:-} ]]; then
    pin=(taskset -c "$YM_BENCH_CPUS")
fi

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
failed=0
for name in "${binaries[@]}"; do
    echo "== $name" >&2
    args=(--benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true
          --benchmark_report_aggregates_only=true
          --benchmark_out="$out/$name.json" --benchmark_out_format=json)
    if [[ -n ${YM_BENCH_FILTER:-} ]]; then
        args+=(--benchmark_filter="$YM_BENCH_FILTER")
    fi
    if ! "${pin[@]}" "$bin/$name" "${args[@]}" >&2; then
        echo "$name failed" >&2
        failed=1
    fi
done

python3 - "$out" "${binaries[@]}" <<'PY'
import json, os, re, sys

out, binaries = sys.argv[1], sys.argv[2:]
ROLES = (("_Yardstick", "yardstick"), ("_NaiveQt", "naive"), ("_Naive", "naive"), ("_Ours", "ours"))

def role_of(base):
    base = base[3:] if base.startswith("BM_") else base
    if base.startswith("Qt_"):
        return base[3:], "naive"
    for suffix, role in ROLES:
        if base.endswith(suffix):
            return base[: -len(suffix)], role
    return base, "ours"

rows, order = {}, []
for binary in binaries:
    path = os.path.join(out, binary + ".json")
    if not os.path.exists(path):
        continue
    with open(path) as f:
        data = json.load(f)
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = b.get("run_name", b["name"])
        base, _, args = name.partition("/")
        # A fixed iteration count is how a case runs, not what it measures.
        args = "/".join(a for a in args.split("/") if a and not a.startswith("iterations:"))
        case, role = role_of(base)
        key = (binary, case, args)
        if key not in rows:
            rows[key] = {}
            order.append(key)
        if b.get("error_occurred"):
            rows[key][role] = "error: " + b.get("error_message", "")
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
        rows[key][role] = b["real_time"] * scale

def cell(v):
    return v if isinstance(v, str) else f"{v:.2f}"

def ratio(a, b):
    if isinstance(a, float) and isinstance(b, float) and b > 0:
        return f"{a / b:.2f}×"
    return ""

def natural(text):
    return [int(t) if t.isdigit() else t for t in re.split(r"(\d+)", text)]

order.sort(key=lambda k: (k[0], k[1], natural(k[2])))
lines = ["| binary | case | arguments | ours (ms) | yardstick (ms) | ours ÷ yardstick | naive Qt (ms) | ours ÷ naive |",
         "|---|---|---|---:|---:|---:|---:|---:|"]
for key in order:
    r = rows[key]
    ours, yard, naive = r.get("ours", ""), r.get("yardstick", ""), r.get("naive", "")
    lines.append(f"| {key[0]} | {key[1]} | {key[2]} | {cell(ours)} | {cell(yard)} | {ratio(ours, yard)} "
                 f"| {cell(naive)} | {ratio(ours, naive)} |")
table = "\n".join(lines) + "\n"
with open(os.path.join(out, "table.md"), "w") as f:
    f.write(table)
print(table)
PY
exit $failed
