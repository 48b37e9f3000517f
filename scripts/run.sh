#!/usr/bin/env bash
# The system's main job on its embedded defaults.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
echo "The communication server is not built yet; nothing to run. See README.md." >&2
exit 1
