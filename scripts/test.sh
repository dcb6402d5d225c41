#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build -DFOTOLOOM_WERROR=ON
ctest --test-dir build --output-on-failure --timeout 600 -j"$(nproc)"
