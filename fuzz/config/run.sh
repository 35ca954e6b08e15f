#!/usr/bin/env bash
# Runs the configuration engine's fuzz targets for a bounded time each.
#   fuzz/config/run.sh BUILD_DIR [SECONDS_PER_TARGET]
# BUILD_DIR is configured with clang and -DKSWCFG_BUILD_FUZZ=ON. Crashes are written to
# BUILD_DIR/fuzz-config/; each one found belongs in tests/config as a regression case.
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
cmake --build "$build" --target fuzz_config_lookup fuzz_config_import
out="$build/fuzz-config"
for target in fuzz_config_lookup fuzz_config_import; do
  mkdir -p "$out/$target/corpus"
  cp -n "$here"/../../tests/config/golden/*.ini "$out/$target/corpus/" 2>/dev/null || true
  (cd "$out/$target" && "$build/fuzz/config/$target" -dict="$here/config.dict" -max_len=4096 \
     -max_total_time="$seconds" -print_final_stats=1 corpus 2>&1 | tail -n 12)
done
