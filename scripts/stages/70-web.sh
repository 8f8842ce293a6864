#!/usr/bin/env bash
# The browser build: both WebAssembly engines and the page (emscripten);
# every known answer, the report, the engine choice and the refusals of the
# JavaScript interface in Node, through both engines, and both engines'
# memory scanned for secrets; the page opened from file:// in
# three browser engines: Chromium (headless), Firefox ESR (headless, over
# WebDriver BiDi) and WebKitGTK (MiniBrowser on a virtual display, over
# WebDriver); the page in one file, vardhash.html, in Chromium; the npm
# package, installed offline into an empty project, in Node, TypeScript and
# Chromium (its bundlers and other runtimes: 75-npm.sh); every derivation
# vector of the conformance checker through both, in Node. Screenshots land in
# build/wasm/web/screenshots.
# The npm packages of the tests are installed from their lockfile. Every
# Node test runs under a time limit, so that a hang fails in minutes.
# needs: base web
set -euo pipefail
cd "$(dirname "$0")/../.."

# Debian's emscripten runs its optimizer on Node, which looks for Debian's
# own Node modules (acorn) only when told where they are.
export NODE_PATH=/usr/share/nodejs
emcmake cmake --preset wasm
cmake --build --preset wasm -j2

# The tests' packages, installed once for this stage, 75-npm and
# 80-release: again only when the lockfile is newer than what is installed.
installed=web/tests/node_modules/.package-lock.json
if [[ ! -f $installed || web/tests/package-lock.json -nt $installed ]]; then
  npm ci --prefix web/tests --no-audit --no-fund --ignore-scripts
fi

# node_test FILE: one test file, each test at most 10 minutes.
node_test() { timeout 1200 node --test --test-timeout=600000 "$@"; }
web=build/wasm/web/web
VARDHASH_WEB_DIR="$PWD/$web" node_test web/tests/module.test.js
# No password, run output or key left in either engine's memory; the
# interface's own arrays zeroed.
VARDHASH_WEB_DIR="$PWD/$web" node_test web/tests/secrets.test.js
# The npm package as its users get it: the tarball the build packed, its
# form and manifest, installed offline into an empty project; there, in
# Node (known answers, a duration, aborts), in a strict TypeScript check,
# the README's examples, the memory scan in the package's worker threads,
# and in Chromium through an import map, in the page and in a module worker.
version=$(sed -n 's/.*v\([0-9]*\.[0-9]*\.[0-9]*\.[0-9]*\), published.*/\1/p' resources/usage.txt)
package=$PWD/build/wasm/web/npm/vardhash-$version.tgz
project=$PWD/build/wasm/web/package-project
node web/tests/package_project.js install "$package" "$version" "$project"
VARDHASH_PACKAGE="$package" VARDHASH_PACKAGE_PROJECT="$project" VARDHASH_WEB_DIR="$PWD/$web" \
  node_test web/tests/package.test.js
VARDHASH_PACKAGE_PROJECT="$project" node_test --require ./web/tests/worker_memory.cjs web/tests/secrets.test.js
VARDHASH_PACKAGE_PROJECT="$project" node_test web/tests/package_browser_test.js
# Every derivation vector's key through the page's engine and through the
# npm package in Node, judged by vardhash-conformance, the two side by side
# (tests/conformance/adapters/javascript_adapter.js).
conformance() {
  timeout 900 python3 conformance/vardhash-conformance function --only derivation -- \
    node tests/conformance/adapters/javascript_adapter.js "$@"
}
conformance "$web/vardhash.js" >build/wasm/web/conformance-page.log 2>&1 &
page_conformance=$!
conformance --package "$project" || { wait "$page_conformance" || true; cat build/wasm/web/conformance-page.log; exit 1; }
wait "$page_conformance" || { cat build/wasm/web/conformance-page.log; exit 1; }
cat build/wasm/web/conformance-page.log
# The page as one file, alone in a folder, and its worker: the policy by
# hash (no file beside it), the worker's messages, the stop of a derivation
# cancelled on the page, measured as Chromium's processor time, and the
# arrays that carried the password zeroed in page and worker.
VARDHASH_WEB_DIR="$PWD/$web" node_test web/tests/worker_test.js
shots=build/wasm/web/screenshots
# page_test BROWSER [PAGE]: one browser's run, stopped if a browser hangs.
page_test() { timeout 600 node web/tests/page_test.js "$web" "$shots" "$@"; }
page_test chromium
page_test chromium vardhash.html
page_test firefox
page_test webkit
