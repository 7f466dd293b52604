#!/usr/bin/env bash
# Installs what is missing, builds Ладомер and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
scripts/build.sh build
exec build/ladomer "$@"
