#!/bin/sh
# Runs a fuzz target as a test that gives the same result every time for one commit: it replays
# the target's seeds, in name order, then makes a fixed number of runs from a fixed seed, keeping
# nothing it finds. Comparison operands are not fed back into the inputs, as they hold addresses
# that differ from one run to the next. A failing input is written beside the target.
#   fixed_run.sh TARGET SEEDS RUNS
set -eu
target=$1 seeds=$2 runs=$3
list=$(find "$seeds" -type f | LC_ALL=C sort | paste -sd, -)
exec "$target" -seed=1 -runs="$runs" -use_cmp=0 -print_final_stats=1 \
  -artifact_prefix="$target-" -seed_inputs="$list"
