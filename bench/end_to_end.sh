#!/usr/bin/env bash
# End-to-end figures of the real `kelvo` program against the floor of each job (recolour against
# sed and a Python lxml parse + write, SVG to PDF, SVG to PNG at 150 dpi), with peak memory.
#   bench/end_to_end.sh [BUILD] [SIZES…]     ROUNDS=N (default 5)
set -euo pipefail
exec python3 "$(dirname "$0")/end_to_end.py" "$@"
