// The module's interface in Node, over both engine builds: every known
// answer, the report byte for byte, progress and the refusal of invalid
// input.
//
//   node --test web/tests/   (VARDHASH_WEB_DIR: the built web folder)
'use strict';
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {describe, it} = require('node:test');
const {assertNoRunAfterDeadline} = require('./duration_deadline.js');
const {assertFasterKept} = require('./engine_choice.js');
const {readKnownAnswers, bytes} = require('./known_answers.js');

const webDir = process.env.VARDHASH_WEB_DIR ||
               path.join(__dirname, '..', '..', 'build', 'wasm', 'web', 'web');
const Vardhash = require(path.join(webDir, 'vardhash.js'));

const Engines = ['simd', 'portable'];
const hex = (b) => Buffer.from(b).toString('hex');
const SaltHex = '00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF';

// The report with its elapsed time replaced by what the pattern allows.
const ElapsedLine = /\r\n   Elapsed: (0|[1-9][0-9]{0,2}(,[0-9]{3})*)\.[0-9]{3} seconds\r\n$/;
function withoutElapsed(report) {
  assert.match(report, ElapsedLine);
  return report.replace(ElapsedLine, '\r\n   Elapsed: ? seconds\r\n');
}

// A copy of the built interface and engines in a folder of its own,
// prepared(folder) first, loaded afresh; each engine module it makes is
// given to adapt(form, module) first. Runs use(interface), then removes it.
async function withCopy(prepared, use, adapt = () => {}) {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'vardhash-web-'));
  try {
    for (const file of fs.readdirSync(webDir))
      if (/\.(js|wasm)$/.test(file)) fs.copyFileSync(path.join(webDir, file), path.join(copy, file));
    prepared(copy);
    for (const form of Engines) {
      const file = path.join(copy, `vardhash-engine-${form}.js`);
      const factory = require(file);
      require.cache[file].exports = async (options) => {
        const module = await factory(options);
        adapt(form, module);
        return module;
      };
    }
    await use(require(path.join(copy, 'vardhash.js')));
  } finally {
    fs.rmSync(copy, {recursive: true, force: true});
  }
}

for (const engine of Engines) {
  describe(`the ${engine} engine`, () => {
    it('gives every known answer', async () => {
      for (const c of readKnownAnswers()) {
        const result = await Vardhash.derive({password: c.password, salt: c.salt, iterations: c.runs,
                                              engine});
        assert.equal(hex(result.key), c.key, `${c.runs} runs, password ${hex(c.password)}`);
        assert.equal(result.iterations, c.runs);
        assert.equal(result.engine, engine);
      }
    });

    it('writes the program\'s report, byte for byte', async () => {
      const cases = [
        {options: {password: 'hunter2', iterations: 2},
         report: '\r\n  Password: hunter2\r\n      Salt: <null>\r\nIterations: 2\r\n\r\n' +
                 'Output Key: 91620b1c3ddb5025c26d8a067bbdf94bd2e83b126f7bbec26c3770c1ad5607f2\r\n' +
                 'Iterations: 2\r\n   Elapsed: ? seconds\r\n'},
        // Uppercase salt digits are shown in lowercase; an empty password as <null>.
        {options: {password: '', salt: bytes(SaltHex.toLowerCase()), iterations: 1},
         report: '\r\n  Password: <null>\r\n      Salt: ' + SaltHex.toLowerCase() + '\r\n' +
                 'Iterations: 1\r\n\r\nOutput Key: KEY\r\nIterations: 1\r\n   Elapsed: ? seconds\r\n'},
        // The password's UTF-8 bytes are echoed as they are.
        {options: {password: 'pâté €', iterations: 1},
         report: '\r\n  Password: pâté €\r\n      Salt: <null>\r\nIterations: 1\r\n\r\n' +
                 'Output Key: KEY\r\nIterations: 1\r\n   Elapsed: ? seconds\r\n'},
      ];
      for (const c of cases) {
        const result = await Vardhash.derive({...c.options, engine});
        const expected = c.report.replace('KEY', hex(result.key));
        assert.equal(withoutElapsed(result.report), expected);
        assert.deepEqual(result.reportBytes, new TextEncoder().encode(result.report));
      }
    });

    it('runs for a duration, the program\'s way', async () => {
      const progress = [];
      const result = await Vardhash.derive({password: 'x', seconds: 1, engine,
                                            onProgress: (p) => progress.push(p)});
      assert.match(result.report, /^\r\n  Password: x\r\n      Salt: <null>\r\n  Duration: 1 seconds\r\n\r\n/);
      assert.ok(result.iterations >= 1);
      assert.ok(result.elapsedMs >= 1000, `${result.elapsedMs} ms`);
      assert.equal(progress.length, result.iterations);
      assert.ok(progress.at(-2) === undefined || progress.at(-2).elapsedMs <= 1000);
    });

    it('starts no run once the duration has passed, the progress callback\'s time included', () =>
      assertNoRunAfterDeadline(Vardhash.derive, {engine}));
  });
}

// The native program's report for the same command line, where one is
// built (VARDHASH_PROGRAM, else build/release/vardhash).
const nativeProgram = process.env.VARDHASH_PROGRAM ||
                      path.join(__dirname, '..', '..', 'build', 'release', 'vardhash');
const haveNative = fs.existsSync(nativeProgram);

describe('beside the native program', {skip: haveNative ? false : `no ${nativeProgram}`}, () => {
  const {execFileSync} = require('node:child_process');
  const cases = [
    {args: ['hunter2', '2i'], options: {password: 'hunter2', iterations: 2}},
    {args: ['pâté', SaltHex, '1i'], options: {password: 'pâté', salt: bytes(SaltHex), iterations: 1}},
    {args: ['x', '1s'], options: {password: 'x', seconds: 1}},
  ];
  for (const engine of Engines) {
    it(`the ${engine} engine writes the program's report`, async () => {
      for (const c of cases) {
        const native = execFileSync(nativeProgram, c.args);
        const web = await Vardhash.derive({...c.options, engine});
        let expected = withoutElapsed(native.toString('utf8'));
        let actual = withoutElapsed(web.report);
        // In duration mode the run counts may differ; all else may not.
        if (c.options.seconds) {
          expected = expected.replace(/Iterations: [0-9,]+\r\n/, 'Iterations: ?\r\n')
                             .replace(/Output Key: [0-9a-f]{64}/, 'Output Key: ?');
          actual = actual.replace(/Iterations: [0-9,]+\r\n/, 'Iterations: ?\r\n')
                         .replace(/Output Key: [0-9a-f]{64}/, 'Output Key: ?');
        }
        assert.equal(actual, expected, c.args.join(' '));
      }
    });
  }
});

describe('the interface', () => {
  it('reports progress after every run', async () => {
    const progress = [];
    const result = await Vardhash.derive({password: 'p', iterations: 3, onProgress: (p) => progress.push(p)});
    assert.deepEqual(progress.map((p) => p.runs), [1, 2, 3]);
    assert.ok(progress.every((p, i) => i === 0 || p.elapsedMs >= progress[i - 1].elapsedMs));
    assert.equal(result.iterations, 3);
  });

  it('stops at the error of a progress callback that throws, and stays usable', async () => {
    let calls = 0;
    // A long derivation: it ends at the failure, not after its last run.
    await assert.rejects(Vardhash.derive({password: 'p', iterations: 100000, onProgress: () => {
      ++calls;
      throw new Error('observer failed');
    }}), /observer failed/);
    assert.equal(calls, 1, 'a failed callback is not called again');
    const after = await Vardhash.derive({password: 'hunter2', iterations: 2});
    assert.equal(hex(after.key), '91620b1c3ddb5025c26d8a067bbdf94bd2e83b126f7bbec26c3770c1ad5607f2');
  });

  it('takes the bytes of any realm: a Buffer, a vm context\'s array', async () => {
    const vm = require('node:vm');
    const expected = hex((await Vardhash.derive({password: 'hunter2', iterations: 1})).key);
    for (const password of [Buffer.from('hunter2'), vm.runInNewContext('new Uint8Array(7).map((_, i) => "hunter2".charCodeAt(i))'),
                            vm.runInNewContext('new Uint8Array([104, 117, 110, 116, 101, 114, 50])')])
      assert.equal(hex((await Vardhash.derive({password, iterations: 1})).key), expected);
    const salt = vm.runInNewContext('new Uint8Array(32).fill(7)');
    assert.equal(hex((await Vardhash.derive({password: 'p', salt, iterations: 1})).key),
                 hex((await Vardhash.derive({password: 'p', salt: new Uint8Array(32).fill(7), iterations: 1})).key));
  });

  it('takes a string and its UTF-8 bytes alike', async () => {
    const fromText = await Vardhash.derive({password: 'Grüße', iterations: 1});
    const fromBytes = await Vardhash.derive({password: new TextEncoder().encode('Grüße'), iterations: 1});
    assert.equal(hex(fromText.key), hex(fromBytes.key));
  });

  it('takes the faster engine at load, and either one by name', async () => {
    assert.equal(Vardhash.simdSupported(), true);
    const chosen = await Vardhash.loadEngine('auto');
    const times = Vardhash.engineTimes();
    assert.ok(times.simd > 0 && times.portable > 0, JSON.stringify(times));
    assertFasterKept(chosen, times);
    assert.equal(await Vardhash.loadEngine(), chosen);
    assert.equal((await Vardhash.derive({password: 'hunter2', iterations: 2})).engine, chosen);
    for (const engine of Engines) assert.equal(await Vardhash.loadEngine(engine), engine);
  });

  it('leaves out an engine that fails to load, and takes the other untimed', async () => {
    await withCopy((copy) => {
      fs.writeFileSync(path.join(copy, 'vardhash-engine-simd.wasm'), 'not a module');
    }, async (damaged) => {
      assert.equal(await damaged.loadEngine('auto'), 'portable');
      assert.deepEqual(damaged.engineTimes(), {simd: null, portable: null});
      await assert.rejects(damaged.loadEngine('simd'));
    });
  });

  // The choice by turns, on timings given: each form's timings in turn (its
  // last one repeated), the form chosen and the rounds it takes. A first
  // round only warms up; a form clearly ahead (15%) after three rounds in a
  // row, with no form still speeding up, is chosen; else the least after 8.
  const Choices = [
    ['each form as fast each time', {simd: [40], portable: [20]}, 'portable', 4],
    ['the faster form\'s first timing slow', {simd: [40], portable: [200, 20]}, 'portable', 4],
    ['the faster form\'s first timing slow, SIMD the faster', {simd: [300, 20], portable: [40]}, 'simd', 4],
    ['a slow timing of the faster form after both warmed up', {simd: [40], portable: [20, 20, 100, 20]},
     'portable', 4],
    ['the faster form slow in its first two timings, the other in its first',
     {simd: [100, 40], portable: [200, 60, 20]}, 'portable', 5],
    ['the faster form slow in its first two timings, alike', {simd: [40], portable: [50, 48, 20]},
     'portable', 5],
    ['the faster form slow in its first three timings', {simd: [40], portable: [50, 48, 47, 20]},
     'portable', 6],
    ['a form still speeding up', {simd: [40], portable: [200, 30, 26, 20]}, 'portable', 5],
    ['two forms within 15%', {simd: [20], portable: [21]}, 'simd', 8],
  ];
  for (const [name, timings, chosen, rounds] of Choices) {
    it(`chooses by turns: ${name}`, async () => {
      const calls = {simd: 0, portable: 0};
      await withCopy(() => {}, async (scripted) => {
        assert.equal(await scripted.loadEngine('auto'), chosen);
        assert.deepEqual(calls, {simd: rounds, portable: rounds});
        const least = (form) => Math.min(...timings[form]);
        assert.deepEqual(scripted.engineTimes(), {simd: least('simd'), portable: least('portable')});
      }, (form, module) => {
        module._vardhash_time_romix = () => timings[form][Math.min(calls[form]++, timings[form].length - 1)];
      });
    });
  }

  // Each case: the options, the error's class and its whole message, which
  // names the value as it was given.
  const Invalid = [
    [{salt: new Uint8Array(31)}, RangeError, 'salt must be 32 bytes, not 31'],
    [{salt: new Uint8Array(33)}, RangeError, 'salt must be 32 bytes, not 33'],
    [{salt: 'ab'.repeat(32)}, TypeError, `salt must be a Uint8Array of 32 bytes, not "${'ab'.repeat(32)}"`],
    [{salt: [1, 2]}, TypeError, 'salt must be a Uint8Array of 32 bytes, not an array of 2 elements'],
    [{iterations: 0}, RangeError, 'iterations must be a whole number from 1 to 4294967295, not 0'],
    [{seconds: 0}, RangeError, 'seconds must be a whole number from 1 to 4294967295, not 0'],
    [{iterations: 1.5}, RangeError, 'iterations must be a whole number from 1 to 4294967295, not 1.5'],
    [{iterations: 2 ** 32}, RangeError,
     'iterations must be a whole number from 1 to 4294967295, not 4294967296'],
    [{iterations: NaN}, RangeError, 'iterations must be a whole number from 1 to 4294967295, not NaN'],
    [{iterations: '2'}, TypeError, 'iterations must be a number, not "2"'],
    [{seconds: 3n}, TypeError, 'seconds must be a number, not 3n'],
    [{iterations: 1, seconds: 1}, TypeError, 'give iterations or seconds, not both (iterations 1, seconds 1)'],
    [{password: 42}, TypeError, 'password must be a string or a Uint8Array, not 42'],
    [{password: new Uint16Array(2)}, TypeError,
     'password must be a string or a Uint8Array, not a Uint16Array of 2 elements'],
    [{password: new Int8Array(1)}, TypeError, 'password must be a string or a Uint8Array, not an Int8Array of 1 element'],
    [{password: new ArrayBuffer(8)}, TypeError, 'password must be a string or a Uint8Array, not an ArrayBuffer of 8 bytes'],
    [{password: new DataView(new ArrayBuffer(3))}, TypeError,
     'password must be a string or a Uint8Array, not a DataView of 3 bytes'],
    [{password: detachedBytes()}, TypeError, 'password must be a string or a Uint8Array, not a detached Uint8Array'],
    [{salt: detachedBytes()}, TypeError, 'salt must be a Uint8Array of 32 bytes, not a detached Uint8Array'],
    [{password: Object.create(null)}, TypeError, 'password must be a string or a Uint8Array, not an object'],
    [{password: new Map()}, TypeError, 'password must be a string or a Uint8Array, not a Map'],
    [{password: Symbol('p')}, TypeError, 'password must be a string or a Uint8Array, not a symbol'],
    [{engine: 'fast'}, RangeError, 'engine must be "simd", "portable" or "auto", not "fast"'],
    [{engine: 1}, TypeError, 'engine must be "simd", "portable" or "auto", not 1'],
    [{onProgress: 'yes'}, TypeError, 'onProgress must be a function, not "yes"'],
    [{signal: {}}, TypeError, 'signal must be an AbortSignal, not an object'],
    [null, TypeError, 'derive takes one object, {password, salt, iterations, seconds}, not null'],
    ['hunter2', TypeError, 'derive takes one object, {password, salt, iterations, seconds}, not "hunter2"'],
  ];
  for (const [options, type, message] of Invalid) {
    it(`refuses ${String(message).slice(0, 60)}: a ${type.name}`, async () => {
      await assert.rejects(Vardhash.derive(options), (e) => e instanceof type && e.message === message);
      assert.equal(await Vardhash.check(options), message);
    });
  }
});

// An array whose memory was handed to another thread.
function detachedBytes() {
  const bytes = new Uint8Array(4);
  structuredClone(bytes.buffer, {transfer: [bytes.buffer]});
  return bytes;
}

// The key of Vardhash by Node's scrypt (OpenSSL): each run salted with the
// previous run's output, all outputs xor-ed.
function scryptChainKey(password, salt, runs) {
  const key = Buffer.alloc(32);
  let next = salt === null ? Buffer.alloc(0) : Buffer.from(salt);
  for (let run = 0; run < runs; ++run) {
    next = crypto.scryptSync(Buffer.from(password), next, 32, {N: 512, r: 256, p: 1, maxmem: 64 << 20});
    for (let i = 0; i < 32; ++i) key[i] ^= next[i];
  }
  return key.toString('hex');
}

// What the program's own command line could carry: "vardhash.exe PASSWORD
// [SALT] [Ni | Ns]" as its POSIX layer joins the arguments, at most 300
// bytes, read back by its parser as the very request. The Windows
// program's name is the one measured: a line that the Windows program
// started as "vardhash.exe" refuses is refused.
describe('what the program could be asked, and any password beyond it', () => {
  const salt = bytes(SaltHex);
  const refused = [
    // The program would read the password as something else.
    [{password: '5s', iterations: 1}, 'the program reads this password as a duration: digits, then s'],
    [{password: '5s'}, 'the program reads this password as a duration: digits, then s'],
    [{password: '5sec', seconds: 5}, 'the program reads this password as a duration: digits, then s'],
    [{password: '007I', seconds: 1}, 'the program reads this password as an iteration count: digits, then i'],
    [{password: 'f'.repeat(64), iterations: 1}, 'the program reads this password as a salt: 64 hexadecimal digits'],
    [{password: '7'.repeat(64), salt, iterations: 1}, 'the program reads this password as a salt: 64 hexadecimal digits'],
    // The line: at most 300 bytes, program name, salt and count included
    // ("vardhash.exe", a space, the password, a space, the salt, a space,
    // "1i"), and a password's quotes.
    [{password: 'x'.repeat(400)}, 'a command line holds at most 300 bytes: this password makes it 413'],
    [{password: 'x'.repeat(285), iterations: 1}, 'a command line holds at most 300 bytes: this password makes it 301'],
    [{password: 'x'.repeat(220), salt, iterations: 1}, 'a command line holds at most 300 bytes: this password makes it 301'],
    [{password: 'x'.repeat(141) + ' ' + 'x'.repeat(141), iterations: 1},
     'a command line holds at most 300 bytes: this password makes it 301'],
    [{password: 'a b', seconds: 4294967295}, null],
    // Quoting: a space needs quotes, a quote of each kind leaves none.
    [{password: 'say "hi" \'x\'', iterations: 1}, 'a password with a space and both kinds of quote cannot be written on a command line'],
    [{password: '"it\'s"', iterations: 1}, 'a password that begins with a quote and holds both kinds of quote cannot be written on a command line'],
    [{password: 'a\u0000b', iterations: 1}, 'a password cannot hold a zero byte: a command line ends at one'],
  ];
  // The library derives each of them all the same, with no report: the
  // program has none for such a request.
  for (const [options, problem] of refused) {
    it(`${problem === null ? 'takes' : 'refuses'} ${JSON.stringify(options.password).slice(0, 40)}` +
       ` (${options.password.length} bytes) on the command line`, async () => {
      assert.equal(await Vardhash.check(options), problem);
      if (problem === null) return;
      const once = {...options, iterations: 1, seconds: undefined};
      const result = await Vardhash.derive(once);
      assert.equal(hex(result.key), scryptChainKey(Buffer.from(options.password), options.salt ?? null, 1));
      assert.equal(result.report, null);
      assert.equal(result.reportBytes, null);
      assert.equal(result.iterations, 1);
    });
  }

  it('takes what the program reads as a password', async () => {
    const taken = [
      {password: '0s', iterations: 1}, {password: '4294967296i', iterations: 1},
      {password: '5 s', iterations: 1}, {password: '', seconds: 1}, {password: '""', iterations: 1},
      {password: '\'', iterations: 1}, {password: 'say "hi"', iterations: 1},
      {password: 'it\'s"x"', iterations: 1}, {password: 'a\tb', iterations: 1},
      {password: 'f'.repeat(63), iterations: 1}, {password: 'x'.repeat(284), iterations: 1},
      {password: 'x'.repeat(219), salt, iterations: 1},
      {password: 'x'.repeat(275), iterations: 4294967295},
      {password: 'x'.repeat(141) + ' ' + 'x'.repeat(140), iterations: 1},
    ];
    for (const options of taken) assert.equal(await Vardhash.check(options), null, JSON.stringify(options));
  });

  it('takes the longest password that fits the line, and echoes it', async () => {
    const result = await Vardhash.derive({password: 'x'.repeat(284), iterations: 1});
    assert.match(result.report, /^\r\n  Password: x{284}\r\n/);
  });

  it('returns the key and the run count of the derivation, not of the report\'s text', async () => {
    // The report echoes the password, which here writes result lines of its own.
    const fake = 'x\r\nOutput Key: ' + '0'.repeat(64) + '\r\nIterations: 7\r\n   Elapsed: ';
    const result = await Vardhash.derive({password: fake, iterations: 1});
    const truth = await Vardhash.derive({password: new TextEncoder().encode(fake), iterations: 1});
    assert.equal(result.iterations, 1);
    assert.notEqual(hex(result.key), '0'.repeat(64));
    assert.equal(hex(result.key), hex(truth.key));
    assert.ok(result.report.startsWith('\r\n  Password: ' + fake + '\r\n      Salt: <null>\r\n'));
    assert.ok(result.report.endsWith(`\r\nOutput Key: ${hex(result.key)}\r\nIterations: 1\r\n` +
                                     `   Elapsed: ${(result.elapsedMs / 1000).toFixed(3)} seconds\r\n`));
  });

  it('runs derivations asked for at once one after another, each with its own report', async () => {
    const [a, b] = await Promise.all([
      Vardhash.derive({password: 'hunter2', iterations: 2}),
      Vardhash.derive({password: 'other', iterations: 1}),
    ]);
    assert.equal(hex(a.key), '91620b1c3ddb5025c26d8a067bbdf94bd2e83b126f7bbec26c3770c1ad5607f2');
    assert.match(a.report, /^\r\n  Password: hunter2\r\n/);
    assert.match(b.report, /^\r\n  Password: other\r\n/);
    assert.equal(b.iterations, 1);
  });
});

// Passwords and salts the program's command line could not carry, derived
// as the C library derives them: the key by Node's scrypt, no report.
describe('any password, as a library takes it', () => {
  const salt = bytes(SaltHex);
  const utf8 = (text) => new TextEncoder().encode(text);
  const Cases = [
    ['read as a count', utf8('2024i'), null, 2],
    ['read as a salt', utf8('a'.repeat(64)), salt, 1],
    ['a 300-byte passphrase', utf8('correct horse battery staple '.repeat(11).slice(0, 300)), null, 1],
    ['with zero bytes', Uint8Array.from([0, 1, 0, 255]), salt, 2],
    ['of 10,000 bytes beyond UTF-8', Uint8Array.from({length: 10000}, (_, i) => (i * 131 + 7) & 255), null, 1],
    ['with a space and both quotes', utf8('say "hi" \'x\''), null, 1],
  ];
  for (const engine of Engines) {
    for (const [name, password, withSalt, runs] of Cases) {
      it(`the ${engine} engine derives a password ${name}`, async () => {
        const result = await Vardhash.derive({password, salt: withSalt, iterations: runs, engine});
        assert.equal(hex(result.key), scryptChainKey(password, withSalt, runs));
        assert.deepEqual([result.iterations, result.report, result.reportBytes], [runs, null, null]);
        assert.ok(result.elapsedMs >= 0);
      });
    }
  }

  it('runs such a password for a duration, the default one included', async () => {
    const progress = [];
    const result = await Vardhash.derive({password: '5s', seconds: 1, onProgress: (p) => progress.push(p)});
    assert.ok(result.elapsedMs >= 1000, `${result.elapsedMs} ms`);
    assert.equal(progress.length, result.iterations);
    assert.equal(hex(result.key), scryptChainKey(utf8('5s'), null, result.iterations));
  });

  it('gives a carried request\'s report after one that had none', async () => {
    await Vardhash.derive({password: '1i', iterations: 1});
    const result = await Vardhash.derive({password: 'hunter2', iterations: 2});
    assert.match(result.report, /^\r\n  Password: hunter2\r\n      Salt: <null>\r\nIterations: 2\r\n/);
  });
});
