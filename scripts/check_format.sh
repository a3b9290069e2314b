#!/usr/bin/env bash
# Fails when a tracked C++ source differs from what clang-format makes of it (.clang-format).
# Fix with: clang-format -i FILE
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
# Tracked files when this is a git checkout (git may refuse a clone owned by another user);
# otherwise every source under the project's folders.
if ! files=$(git ls-files -- '*.cpp' '*.h' 2>/dev/null) || [ -z "$files" ]; then
  files=$(find engine app camhive host standin tests bench fuzz tools cmake \
    \( -name '*.cpp' -o -name '*.h' \) -type f 2>/dev/null | sort)
fi
# (A file deleted but not yet committed is skipped.)
files=$(printf '%s\n' "$files" | while IFS= read -r f; do [ -f "$f" ] && printf '%s\n' "$f"; done)
count=$(printf '%s\n' "$files" | grep -c .)
printf '%s\n' "$files" | xargs -d '\n' -P 2 -n 40 clang-format --dry-run -Werror
echo "clang-format: all $count files checked are formatted"
