#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
cd "$(dirname "$0")"
source scripts/common.sh
ensure_packages
build_all
echo "Default circuit, 10 Hz to 40000 Hz:"
exec "$BUILD_DIR/cli/tonestack-cli" response --columns 40 "$@"
