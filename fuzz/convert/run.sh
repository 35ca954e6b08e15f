#!/usr/bin/env bash
# Runs the converter's fuzz targets for a bounded time each.
#   fuzz/convert/run.sh BUILD_DIR [SECONDS_PER_TARGET]
# BUILD_DIR is configured with clang and -DKSWCFG_BUILD_FUZZ=ON. Crashes are written to
# BUILD_DIR/fuzz-convert/; each one found becomes a case of tests/convert/bad_input_test.cpp.
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
cmake --build "$build" --target fuzz_pes_reader fuzz_h264_units fuzz_convert
out="$build/fuzz-convert"
for target in fuzz_pes_reader fuzz_h264_units fuzz_convert; do
  mkdir -p "$out/$target/corpus"
  (cd "$out/$target" && "$build/src/convert/$target" -dict="$here/convert.dict" -max_len=70000 -len_control=20 \
     -max_total_time="$seconds" -print_final_stats=1 corpus 2>&1 | tail -n 12)
done
