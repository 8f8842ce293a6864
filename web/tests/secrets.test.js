// No password stays behind: after a check and after a derivation (both
// engines; counted and duration mode; a short and a 280-byte password; a
// derivation abandoned midway), the whole WebAssembly memory of every
// engine instance is scanned for the password, for every run's output and
// for the key, raw and as hexadecimal text. Each run's output is computed
// independently, with Node's scrypt. The report, handed to the caller, is
// the one copy allowed, and only outside the module's memory. The arrays
// the interface encodes a password into are zeroed once the module has
// copied them.
//
// The module under test is the page's vardhash.js, or, with
// VARDHASH_PACKAGE_PROJECT, the npm package installed in that project,
// whose engines run in its worker threads: there worker_memory.cjs,
// preloaded, keeps and scans the memories, with the pool at one thread,
// and with them the thread's JavaScript heap: every array of bytes the
// thread was handed (the posted passwords, which it must zero once the
// engine has its copy) and every string a heap snapshot of the thread
// shows.
//
//   node --test web/tests/secrets.test.js   (VARDHASH_WEB_DIR: the built web folder)
//   VARDHASH_PACKAGE_PROJECT=DIR node --require ./web/tests/worker_memory.cjs \
//     --test web/tests/secrets.test.js
'use strict';
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const path = require('node:path');
const {before, describe, it} = require('node:test');

const webDir = process.env.VARDHASH_WEB_DIR ||
               path.join(__dirname, '..', '..', 'build', 'wasm', 'web', 'web');
const packageProject = process.env.VARDHASH_PACKAGE_PROJECT;
const Engines = ['simd', 'portable'];

const {keepMemories, scan, scanWorkers} = require('./worker_memory.cjs');

// The memory of every WebAssembly instance made in this thread, whatever
// module form makes it.
const memories = [];
keepMemories(memories);

// Every array TextEncoder hands out, to see that the interface zeroes those
// that hold a password.
const encoded = [];
const encode = TextEncoder.prototype.encode;
TextEncoder.prototype.encode = function (text) {
  const bytes = encode.call(this, text);
  encoded.push({text, bytes});
  return bytes;
};

// The package as its users' code finds it: through its exports map, from
// the project (require's entry, the very module import's entry gives).
let Vardhash;
before(() => {
  Vardhash = packageProject ? require(require.resolve('vardhash', {paths: [packageProject]}))
                            : require(path.join(webDir, 'vardhash.js'));
  // One worker thread, which therefore made every engine.
  if (packageProject) Vardhash.setPoolSize(1);
});

// A 6-byte password and a 280-byte one: printable, no space or quote, and
// nothing the program reads as a salt or a count (a letter first); and a
// 600-byte one the program's command line could not carry (derived with
// no report, from the module's own copy of it). The
// long one's characters, '(' to '}', come from SHA-256, so that no 16-byte
// piece of it is found twice in it.
const ShortPassword = 'k9$Vq2';
const LongPassword = 'P' + Array.from({length: 279}, (_, i) =>
    String.fromCharCode(0x28 + crypto.createHash('sha256').update(String(i)).digest()[0] % 86)).join('');

// Each run's output, D1 .. Dn, from Node's scrypt.
function runOutputs(password, runs) {
  const outputs = [];
  let salt = Buffer.alloc(0);
  for (let i = 0; i < runs; ++i) {
    salt = crypto.scryptSync(password, salt, 32, {N: 512, r: 256, p: 1, maxmem: 64 << 20});
    outputs.push(salt);
  }
  return outputs;
}

function xorAll(outputs) {
  const key = Buffer.alloc(32);
  for (const output of outputs) for (let i = 0; i < 32; ++i) key[i] ^= output[i];
  return key;
}

// What must not be found, by name: the password, each run's output and the
// key, the outputs raw and as the hexadecimal text the report writes; each
// whole and in every 16-byte piece, so that a part left behind (a hash's
// block buffer, a line buffer partly overwritten) is found too.
function secretsOf(password, outputs) {
  const secrets = [['the password', Buffer.from(password, 'utf8')]];
  const raw = outputs.map((output, i) => [`run ${i + 1}'s output`, output]);
  if (outputs.length > 0) raw.push(['the key', xorAll(outputs)]);
  for (const [name, value] of raw) {
    secrets.push([name, value]);
    secrets.push([`${name} in hexadecimal`, Buffer.from(value.toString('hex'), 'latin1')]);
  }
  const found = [];
  for (const [name, value] of secrets) {
    found.push([name, value]);
    for (let at = 0; at + 16 <= value.length && value.length > 16; at += 16)
      found.push([`${name}, bytes ${at} to ${at + 15}`, value.subarray(at, at + 16)]);
  }
  return found;
}

// The secrets found in the memory of every engine instance, of both
// forms: those of this thread, or of the package's worker thread.
async function foundIn(secrets) {
  if (packageProject) {
    const [answer] = await scanWorkers(secrets, 1);
    assert.ok(answer.memories > 0, 'no engine memory to scan in the worker thread');
    assert.ok(answer.arrays > 0 && answer.heapStrings > 0, 'no array or heap to scan in the worker thread');
    assert.equal(memories.length, 0, 'an engine was made on the calling thread');
    return answer.found;
  }
  assert.ok(memories.length > 0 && memories.every((m) => m instanceof WebAssembly.Memory),
            'no engine memory to scan');
  return scan(memories, secrets, '');
}

const UncarriedPassword = 'Q' + LongPassword.repeat(3).slice(0, 599);
const Passwords = [['a 6-byte password', ShortPassword], ['a 280-byte password', LongPassword],
                   ['a 600-byte password', UncarriedPassword]];
const Work = [['3 runs', {iterations: 3}], ['1 second', {seconds: 1}]];

for (const engine of Engines) {
  describe(`the ${engine} engine keeps no secret`, () => {
    for (const [passwordName, password] of Passwords) {
      it(`after a check of ${passwordName}`, async () => {
        const problem = await Vardhash.check({password, iterations: 3, engine});
        assert.equal(problem === null, password !== UncarriedPassword, problem);
        assert.deepEqual(await foundIn(secretsOf(password, [])), []);
      });

      for (const [workName, work] of Work) {
        it(`after a derivation of ${workName} with ${passwordName}`, async () => {
          const result = await Vardhash.derive({password, ...work, engine});
          const outputs = runOutputs(password, result.iterations);
          assert.equal(Buffer.from(result.key).toString('hex'), xorAll(outputs).toString('hex'));
          // The report echoes the password: the caller's copy, outside the module.
          if (password === UncarriedPassword) {
            assert.equal(result.report, null);
          } else {
            assert.ok(result.report.startsWith(`\r\n  Password: ${password}\r\n`));
            assert.ok(memories.every((memory) => result.reportBytes.buffer !== memory.buffer));
          }
          assert.deepEqual(await foundIn(secretsOf(password, outputs)), []);
        });
      }
    }

    it('after a derivation abandoned midway', async () => {
      const password = LongPassword;
      await assert.rejects(Vardhash.derive({password, iterations: 1000, engine, onProgress: ({runs}) => {
        if (runs === 2) throw new Error('abandoned');
      }}), /abandoned/);
      assert.deepEqual(await foundIn(secretsOf(password, runOutputs(password, 2))), []);
    });

    it('after a derivation aborted midway', async () => {
      const password = LongPassword;
      const controller = new AbortController();
      await assert.rejects(Vardhash.derive({password, iterations: 1000, engine, signal: controller.signal,
                                            onProgress: ({runs}) => {
                                              if (runs === 2) controller.abort();
                                            }}), {name: 'AbortError'});
      assert.deepEqual(await foundIn(secretsOf(password, runOutputs(password, 2))), []);
    });
  });
}

describe('the interface', () => {
  it('zeroes the arrays it encoded a password into, once the module has copied them', async () => {
    encoded.length = 0;
    assert.equal(await Vardhash.check({password: ShortPassword, iterations: 1}), null);
    await Vardhash.derive({password: ShortPassword, iterations: 1});
    assert.equal((await Vardhash.derive({password: '5s', iterations: 1})).report, null);
    const passwords = encoded.filter((e) => [ShortPassword, '5s'].includes(e.text));
    assert.equal(passwords.length, 3, 'one array a request');
    // An array sent to the package's worker thread is left detached, empty.
    const zeroed = (bytes) => bytes.buffer.byteLength === 0 || bytes.every((b) => b === 0);
    for (const {text, bytes} of passwords)
      if (!zeroed(bytes)) assert.fail(`the array of ${JSON.stringify(text)} still holds ${bytes}`);
  });

  it('leaves a caller\'s own array as it was given', async () => {
    const password = new TextEncoder().encode(ShortPassword);
    await Vardhash.derive({password, iterations: 1});
    assert.equal(Buffer.from(password).toString(), ShortPassword);
  });
});
