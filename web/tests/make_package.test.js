// The build's npm pack reads nothing of the machine or the caller: with
// npm_config_* variables (any case), a user's npmrc (HOME) and a global
// npmrc (PREFIX) that would make it a dry run, pack elsewhere or print
// text, web/package/make_package.cjs packs the very bytes it packs without them.
//
//   VARDHASH_ENGINES_DIR=build/wasm/web/package-engines node --test web/tests/make_package.test.js
'use strict';
const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {after, it} = require('node:test');

const source = path.join(__dirname, '..', '..');
const enginesDir = process.env.VARDHASH_ENGINES_DIR ||
                   path.join(source, 'build', 'wasm', 'web', 'package-engines');
const Version = '1.1.0.1';
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'vardhash-make-package-'));
after(() => fs.rmSync(scratch, {recursive: true, force: true}));

// What the settings would do if npm read them.
const Decoys = 'dry-run=true\npack-destination=/nonexistent\njson=false\nignore-scripts=false\n';

// The tarball packed into a folder of its own, with env as the whole environment.
function pack(name, env) {
  const out = path.join(scratch, name);
  execFileSync(process.execPath, [path.join(source, 'web', 'package', 'make_package.cjs'), out, source, enginesDir,
                                   Version, 'npm'], {env, stdio: ['ignore', 'pipe', 'pipe']});
  return fs.readFileSync(path.join(out, `vardhash-${Version}.tgz`));
}

it('packs the same bytes whatever npm settings the environment and the machine hold', () => {
  const plain = {PATH: process.env.PATH, HOME: path.join(scratch, 'plain-home')};
  fs.mkdirSync(plain.HOME);
  const home = path.join(scratch, 'home');
  const prefix = path.join(scratch, 'prefix');
  fs.mkdirSync(path.join(prefix, 'etc'), {recursive: true});
  fs.mkdirSync(home);
  fs.writeFileSync(path.join(home, '.npmrc'), Decoys);
  fs.writeFileSync(path.join(prefix, 'etc', 'npmrc'), Decoys);
  const decoyed = {
    PATH: process.env.PATH, HOME: home, PREFIX: prefix,
    npm_config_dry_run: 'true', NPM_CONFIG_PACK_DESTINATION: '/nonexistent', npm_config_json: 'false',
    npm_config_globalconfig: path.join(prefix, 'etc', 'npmrc'), npm_config_userconfig: path.join(home, '.npmrc'),
  };
  const expected = pack('plain', plain);
  assert.ok(expected.length > 0);
  assert.deepEqual(pack('decoyed', decoyed), expected);
});
