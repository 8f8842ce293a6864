#!/usr/bin/env bash
# The npm package as JavaScript developers use it, from the tarball the
# browser build packed (build/wasm, made here when 70-web has not), with
# the tests' packages from their lockfile (one install, one tarball for
# every check): the build's pack unmoved by npm settings of the
# environment and the machine; esbuild, webpack 5, rollup 4, vite (build
# and dev server), Parcel 2 and bun build bundling an app with no
# configuration, opened over 127.0.0.1 in Chromium and Firefox, on a
# page's main thread and in a Worker; a server bundled for Node by
# esbuild, webpack 5 and @vercel/ncc (CommonJS and ES modules), run alone
# in an empty folder; Jest (node and jsdom) and Vitest (node, jsdom,
# happy-dom) running a project's tests, each ending by itself; Deno with
# no permission flag and Bun, from their npm packages;
# @arethetypeswrong/cli in every profile and publint --strict. Every test
# under a time limit, so that a hang fails in minutes.
# needs: base web
set -euo pipefail
cd "$(dirname "$0")/../.."

version=$(sed -n 's/.*v\([0-9]*\.[0-9]*\.[0-9]*\.[0-9]*\), published.*/\1/p' resources/usage.txt)
package=$PWD/build/wasm/web/npm/vardhash-$version.tgz
if [[ ! -f $package ]]; then
  # Debian's emscripten runs its optimizer on Node, which looks for
  # Debian's own Node modules (acorn) only when told where they are.
  export NODE_PATH=/usr/share/nodejs
  emcmake cmake --preset wasm
  cmake --build --preset wasm -j2
fi

# The tests' packages, installed once for 70-web and this stage: again
# only when the lockfile is newer than what is installed.
installed=web/tests/node_modules/.package-lock.json
if [[ ! -f $installed || web/tests/package-lock.json -nt $installed ]]; then
  npm ci --prefix web/tests --no-audit --no-fund --ignore-scripts
fi

# node_test FILE: one test file, each test at most 10 minutes.
node_test() { timeout 1200 node --test --test-timeout=600000 "$@"; }

VARDHASH_ENGINES_DIR="$PWD/build/wasm/web/package-engines" node_test web/tests/make_package.test.js
VARDHASH_PACKAGE="$package" node_test web/tests/runtimes.test.js
VARDHASH_PACKAGE="$package" node_test web/tests/bundlers.test.js
VARDHASH_PACKAGE="$package" node_test web/tests/node_bundles.test.js
VARDHASH_PACKAGE="$package" node_test web/tests/runners.test.js
