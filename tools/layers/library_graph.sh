#!/usr/bin/env bash
# The libraries of a configured build and what each links, from CMake's own graph.
#
#   tools/layers/library_graph.sh [BUILD_DIR]
set -euo pipefail
build="${1:-build}"
dot="$(mktemp)"
trap 'rm -f "$dot"*' EXIT
cmake --graphviz="$dot" "$build" >/dev/null
python3 - "$dot" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
names = dict(re.findall(r'"(node\d+)" \[ label = "([^"]+)"', text))
links = {}
for a, b in re.findall(r'"(node\d+)" -> "(node\d+)"', text):
    links.setdefault(names[a], set()).add(names[b])
for target in sorted(t for t in names.values() if t.startswith("morbi")):
    print(f"{target:24} -> {' '.join(sorted(links.get(target, ()))) or '(nothing)'}")
PY
