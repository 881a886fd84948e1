#!/usr/bin/env bash
# Installs the tests' npm packages, as the lockfile pins them, in DIR; again
# only when the lockfile has changed since.
#   npm_packages.sh SOURCE_DIR DIR
set -euo pipefail
source=$1 dir=$2
if [ -d "$dir/node_modules" ] && cmp -s "$source/package-lock.json" "$dir/package-lock.json"; then
  exit 0
fi
rm -rf "$dir"
mkdir -p "$dir"
cp "$source/package.json" "$source/package-lock.json" "$dir"
npm ci --prefix "$dir" --ignore-scripts --no-audit --no-fund --loglevel=error
