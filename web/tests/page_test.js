// The page in a real browser, opened from file://:
//   - every field checked on its own: a table of cases, each making one
//     field wrong and then changing another field or the mode;
//   - keys: a known answer with a salt and 2 runs, and a password that is
//     not ASCII, both checked against an independent scrypt (scrypt-js);
//   - the command line the page names, whose limit is the module's;
//   - the report's password line, masked while the password is hidden;
//   - Cancel: a long run stops at once, the bar empties, focus returns to
//     Derive, and the fresh worker loads the engine chosen at load without
//     timing both again; after a run, focus is on the report;
//   - the Content-Security-Policy: a fetch from the page and from a worker
//     and an injected inline script are all blocked;
//   - the browser makes no network request;
//   - screenshots, desktop and phone sized, in SHOT_DIR.
// In Chromium also: the keyboard alone, what a screen reader is told
// (the hidden password, progress announcements), a report marked once the
// inputs change, axe-core and computed text contrast in light and dark
// mode at both sizes, and the page served over HTTP.
//
//   node page_test.js WEB_DIR SHOT_DIR [chromium|firefox|webkit] [PAGE_FILE]
//
// PAGE_FILE is index.html (the default) or vardhash.html, the page in one file.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const {pathToFileURL} = require('node:url');
const {syncScrypt} = require('scrypt-js');
const {readKnownAnswers} = require('./known_answers.js');
const {setFields} = require('./in_page.js');

const webDir = path.resolve(process.argv[2]);
const shotDir = path.resolve(process.argv[3]);
const browserName = process.argv[4] || 'chromium';
const pageFile = process.argv[5] || 'index.html';
const pageUrl = pathToFileURL(path.join(webDir, pageFile)).href;
const full = browserName === 'chromium' && pageFile === 'index.html';
const shotName = (what) => path.join(shotDir, `${browserName}-${path.basename(pageFile, '.html')}-${what}.png`);
const hex = (b) => Buffer.from(b).toString('hex');

const launchers = {
  chromium: () => require('./chromium.js').launchChromium(),
  firefox: () => require('./firefox.js').launchFirefox(),
  webkit: () => require('./webkit.js').launchWebKit(),
};

// The program's key, from scrypt-js: each run salted with the one before,
// all outputs XOR-ed.
function independentKey(password, salt, runs) {
  const key = new Uint8Array(32);
  let next = salt || new Uint8Array(0);
  for (let i = 0; i < runs; ++i) {
    next = syncScrypt(password, next, 512, 256, 1, 32);
    for (let j = 0; j < 32; ++j) key[j] ^= next[j];
  }
  return hex(key);
}

// A known answer with a printable password, a salt and 2 runs, whose key
// scrypt-js confirms.
function twoRunCase() {
  const c = readKnownAnswers().find((k) => k.runs === 2 && k.salt !== null &&
                                           k.password.every((b) => b > 0x20 && b < 0x7f));
  assert.ok(c, 'the known answers hold a 2-run case with a salt and a printable password');
  assert.equal(independentKey(c.password, c.salt, 2), c.key, 'scrypt-js gives the known answer');
  return {password: Buffer.from(c.password).toString('latin1'), salt: hex(c.salt).toUpperCase(),
          key: c.key};
}

// --- In the page ---------------------------------------------------------------

function fieldStates() {
  const state = {};
  for (const id of ['password', 'salt', 'iterations', 'seconds']) {
    const input = document.getElementById(id);
    state[id] = {disabled: input.disabled, invalid: input.getAttribute('aria-invalid'),
                 note: document.getElementById(`${id}-note`).textContent,
                 describedBy: input.getAttribute('aria-describedby')};
  }
  state.derive = document.getElementById('derive').disabled;
  return state;
}

// Whether a fetch from the page, a fetch from a worker and an inline
// script run (each "allowed" or "blocked").
async function policyProbe(url) {
  const fromPage = await fetch(url).then(() => 'allowed', () => 'blocked');
  const source = `fetch(${JSON.stringify(url)}).then(() => postMessage('allowed'), () => postMessage('blocked'));`;
  const worker = new Worker(URL.createObjectURL(new Blob([source], {type: 'text/javascript'})));
  const fromWorker = await new Promise((resolve) => {
    worker.onmessage = (event) => resolve(event.data);
    worker.onerror = () => resolve('the worker failed');
    setTimeout(() => resolve('no answer'), 10000);
  });
  worker.terminate();
  const script = document.createElement('script');
  script.textContent = 'window.injectedScriptRan = true;';
  document.head.append(script);
  await new Promise((resolve) => setTimeout(resolve, 200));
  return {fromPage, fromWorker, inlineScript: window.injectedScriptRan ? 'allowed' : 'blocked'};
}

// Text whose contrast with its background is below 4.5:1, from computed
// colours (the background the nearest ancestor with an opaque one gives).
function lowContrastText() {
  const rgb = (text) => text.match(/[\d.]+/g).map(Number);
  const luminance = ([r, g, b]) => {
    const channel = (c) => { c /= 255; return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4; };
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
  };
  const background = (element) => {
    for (let e = element; e; e = e.parentElement) {
      const colour = rgb(getComputedStyle(e).backgroundColor);
      if (colour.length < 4 || colour[3] === 1) return colour.slice(0, 3);
    }
    return rgb(getComputedStyle(document.documentElement).backgroundColor).slice(0, 3);
  };
  const low = [];
  for (const element of document.querySelectorAll('body *')) {
    const hasText = Array.from(element.childNodes).some((n) => n.nodeType === 3 && n.textContent.trim());
    if (!hasText || element.closest('[hidden], .visually-hidden') || element.closest(':disabled')) continue;
    const [a, b] = [luminance(rgb(getComputedStyle(element).color)), luminance(background(element))];
    const ratio = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
    if (ratio < 4.5) low.push(`${element.tagName.toLowerCase()}#${element.id}.${element.className}: ${ratio.toFixed(2)}`);
  }
  return low;
}

// Records what the progress line shows and what the status region
// announces.
function watchProgress() {
  window.progressSeen = [];
  window.announced = [];
  const text = document.getElementById('progress-text');
  const bar = document.getElementById('progress');
  const status = document.getElementById('progress-status');
  new MutationObserver(() => window.progressSeen.push({text: text.textContent, value: bar.value}))
      .observe(text, {childList: true, characterData: true, subtree: true});
  new MutationObserver(() => window.announced.push(status.textContent))
      .observe(status, {childList: true, characterData: true, subtree: true});
}

// --- The cases of the fields -----------------------------------------------------

// Every row starts from these inputs, makes one field wrong, then changes
// another field or the mode; then every field must still tell its own state.
const Start = {password: 'hunter2', salt: '', iterations: '10', seconds: '5', mode: 'seconds'};
const hexDigits = (n) => '0123456789abcdef'.repeat(5).slice(0, n);
const bad = (note) => ({invalid: 'true', note});
const good = (note = /^$/) => ({invalid: 'false', note});
const FieldCases = [
  ['a short salt, then Iterations chosen', {salt: 'abc'}, {mode: 'iterations'},
   {salt: bad(/^3 hexadecimal digits: a salt has exactly 64\.$/), iterations: good()}],
  ['a 63-digit salt, then a duration', {salt: hexDigits(63)}, {seconds: '7'},
   {salt: bad(/^63 hexadecimal digits: a salt has exactly 64\.$/)}],
  ['a 65-digit salt, then a password', {salt: hexDigits(65)}, {password: 'other'},
   {salt: bad(/^65 hexadecimal digits: a salt has exactly 64\.$/)}],
  ['a salt with a letter past f, then Iterations chosen', {salt: '12g4'}, {mode: 'iterations'},
   {salt: bad(/^Not a hexadecimal digit: “g” at position 3\.$/), iterations: good()}],
  ['an uppercase salt, then Iterations chosen', {salt: hexDigits(64).toUpperCase()}, {mode: 'iterations'},
   {salt: good(/^Salt: 32 bytes\.$/), iterations: good()}],
  ['a count of 0, then a short salt', {mode: 'iterations', iterations: '0'}, {salt: 'ab'},
   {iterations: bad(/^At least 1\.$/), salt: bad(/^2 hexadecimal digits/)}],
  ['a count in exponent form, then a password', {mode: 'iterations', iterations: '1e3'}, {password: 'x'},
   {iterations: bad(/^Digits only: “e” at position 2\.$/)}],
  ['a count with a point, then Duration chosen', {mode: 'iterations', iterations: '2.0'}, {mode: 'seconds'},
   {iterations: {disabled: true, invalid: 'false', note: /^$/}}],
  ['a count with a sign, then a salt', {mode: 'iterations', iterations: '+5'}, {salt: hexDigits(64)},
   {iterations: bad(/^Digits only: “\+” at position 1\.$/), salt: good(/^Salt: 32 bytes\.$/)}],
  ['a count after a space, then a password', {mode: 'iterations', iterations: ' 5'}, {password: 'y'},
   {iterations: bad(/^Digits only: a space at position 1\.$/)}],
  ['no count, then a salt', {mode: 'iterations', iterations: ''}, {salt: hexDigits(64)},
   {iterations: bad(/^Enter the number of runs\.$/), salt: good(/^Salt: 32 bytes\.$/)}],
  ['a count past 32 bits, then a password', {mode: 'iterations', iterations: '4294967296'}, {password: 'z'},
   {iterations: bad(/^At most 4,294,967,295\.$/)}],
  ['the largest count with leading zeros, then a salt', {mode: 'iterations', iterations: '04294967295'},
   {salt: 'f'}, {iterations: good(), salt: bad(/^1 hexadecimal digits/)}],
  ['a duration of 0, then Iterations chosen', {seconds: '0'}, {mode: 'iterations'},
   {seconds: {disabled: true, invalid: 'false', note: /^$/}, iterations: good()}],
  ['Iterations chosen, then back to a wrong duration', {seconds: '5s'}, {mode: 'iterations'},
   {iterations: good(), seconds: {disabled: true, invalid: 'false', note: /^$/}}],
  ['a duration with a unit, then a count', {seconds: '5s'}, {iterations: '3'},
   {seconds: bad(/^Digits only: “s” at position 2\.$/)}],
  ['no duration, then a short salt', {seconds: ''}, {salt: 'abc'},
   {seconds: bad(/^Enter the number of seconds\.$/), salt: bad(/^3 hexadecimal digits/)}],
  ['a password the program reads as a duration, then a short salt', {password: '5s'}, {salt: 'abc'},
   {password: bad(/^The program reads this password as a duration: digits, then s\.$/),
    salt: bad(/^3 hexadecimal digits/)}],
  ['a password the program reads as a salt, then Iterations chosen', {password: hexDigits(64)},
   {mode: 'iterations'}, {password: bad(/^The program reads this password as a salt/), iterations: good()}],
  ['a password with a space and both quotes, then a duration', {password: 'a "b\' c'}, {seconds: '9'},
   {password: bad(/^A password with a space and both kinds of quote cannot be written on a command line\.$/)}],
  ['a password too long for a command line, then Iterations chosen', {password: 'x'.repeat(300)},
   {mode: 'iterations'},
   {password: bad(/^A command line holds at most 300 bytes: this password makes it \d+\.$/), iterations: good()}],
  ['an empty password, then a salt', {password: ''}, {salt: hexDigits(64)},
   {salt: good(/^Salt: 32 bytes\.$/)}],
];

// What every field must show after a case: the case's expectations over
// these defaults; Derive is usable exactly when no field is wrong.
function expectedStates(changes, expected) {
  const mode = Object.assign({}, ...changes).mode || Start.mode;
  const states = {
    password: good(),
    salt: good(/^No salt: the first run uses the empty salt\.$/),
    iterations: mode === 'iterations' ? good() : {disabled: true, invalid: 'false', note: /^$/},
    seconds: mode === 'seconds' ? good() : {disabled: true, invalid: 'false', note: /^$/},
  };
  for (const [field, state] of Object.entries(expected)) states[field] = state;
  const derive = Object.values(states).some((s) => s.invalid === 'true');
  return {states, derive};
}

async function settle(page) {
  await page.waitForFunction(() => !document.getElementById('form').dataset.checking, {timeout: 10000});
}

async function checkFieldCases(page) {
  for (const [name, wrong, then, expected] of FieldCases) {
    await page.evaluate(setFields, Start);
    await page.evaluate(setFields, wrong);
    await page.evaluate(setFields, then);
    await settle(page);
    const seen = await page.evaluate(fieldStates);
    const want = expectedStates([wrong, then], expected);
    for (const [field, state] of Object.entries(want.states)) {
      const got = seen[field];
      const where = `${name}: ${field} ${JSON.stringify(got)}`;
      assert.equal(got.invalid, state.invalid, where);
      assert.match(got.note, state.note, where);
      assert.equal(got.disabled, Boolean(state.disabled), where);
      assert.equal(got.describedBy, `${field}-note`, where);
    }
    assert.equal(seen.derive, want.derive, `${name}: Derive disabled`);
  }
  await page.evaluate(setFields, Start);
  await settle(page);
}

// --- The runs ----------------------------------------------------------------------

async function openPage(browser, requests, problems, viewport) {
  const page = await browser.newPage();
  // Every request the page or its worker makes; only the page's own files
  // (file:) and the worker's Blob may appear.
  page.on('request', (request) => requests.push(request.url()));
  if (page.createCDPSession) {
    page.on('console', (message) => {
      if (/Content.Security.Policy|Refused/i.test(message.text())) problems.push(message.text());
    });
    page.on('pageerror', (error) => problems.push(error.message));
  }
  if (browserName === 'chromium') {
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    cdp.on('Network.requestWillBeSent', (event) => requests.push(event.request.url));
  }
  if (viewport) await page.setViewport(viewport);
  await page.goto(pageUrl);
  await page.waitForSelector('html[data-ready]', {timeout: 60000});
  return page;
}

async function derive(page, inputs) {
  await page.evaluate(setFields, {...Start, ...inputs});
  await settle(page);
  assert.equal(await page.$eval('#derive', (e) => e.disabled), false, JSON.stringify(inputs));
  await page.click('#derive');
  await page.waitForFunction(() => !document.getElementById('result').hidden, {timeout: 120000});
  return page.$eval('#report', (e) => e.dataset.report);
}

const activeId = (page) => page.evaluate(() => document.activeElement && document.activeElement.id);

// The password line of the report as the page shows it.
const shownPasswordLine = (page) => page.$eval('#report', (e) => e.textContent.split('\n')[1]);

async function checkKnownAnswer(page, known) {
  const report = await derive(page, {password: known.password, salt: known.salt,
                                     mode: 'iterations', iterations: '2'});
  assert.match(report, new RegExp(`\\r\\nOutput Key: ${known.key}\\r\\nIterations: 2\\r\\n`));
  assert.match(report, new RegExp(`^\\r\\n  Password: ${known.password.replace(/[^\w]/g, '\\$&')}\\r\\n` +
                                  `      Salt: ${known.salt.toLowerCase()}\\r\\nIterations: 2\\r\\n`));
  assert.equal(await activeId(page), 'report', 'after a run, focus is on the report');
  assert.equal(await page.$eval('#progress-text', (e) => e.textContent), 'Done: 2 runs.');
  // On screen, the password line is masked while the password is hidden,
  // and whole once it is shown; the rest is the report as it is.
  const masked = `  Password: ${'•'.repeat(known.password.length)}`;
  assert.equal(await shownPasswordLine(page), masked);
  assert.equal(await page.$eval('#report', (e) => e.textContent), report.replace(/\r\n/g, '\n')
      .replace(`  Password: ${known.password}\n`, `${masked}\n`));
  await page.click('#show');
  assert.equal(await shownPasswordLine(page), `  Password: ${known.password}`);
  await page.click('#show');
  assert.equal(await shownPasswordLine(page), masked);
}

// The page names the command line its limit stands for; the module's
// limit must be that line's: the longest password it takes with a count of
// 1 and no salt fills the line exactly.
async function checkCommandLineLimit(page) {
  const note = await page.$eval('#command-line-note', (e) => e.textContent.replace(/\s+/g, ' '));
  const named = /command line (\S+) PASSWORD SALT COUNT, at most (\d+) bytes/.exec(note);
  assert.ok(named, `the page names its command line: ${note}`);
  const [, program, limit] = named;
  // The program, a space, the password, a space, "1i".
  const longest = Number(limit) - program.length - 4;
  await page.evaluate(setFields, {...Start, mode: 'iterations', iterations: '1', password: 'x'.repeat(longest)});
  await settle(page);
  assert.equal(await page.$eval('#password', (e) => e.getAttribute('aria-invalid')), 'false',
               `${longest} bytes on the line of ${program}`);
  await page.evaluate(setFields, {password: 'x'.repeat(longest + 1)});
  await settle(page);
  assert.equal(await page.$eval('#password-note', (e) => e.textContent),
               `A command line holds at most ${limit} bytes: this password makes it ${Number(limit) + 1}.`);
  await page.evaluate(setFields, Start);
  await settle(page);
}

// A password that is not ASCII, taken as UTF-8, in one run.
async function checkUtf8Key(page) {
  const password = 'pâté €';
  const salt = hexDigits(64);
  const report = await derive(page, {password, salt, mode: 'iterations', iterations: '1'});
  const key = independentKey(Buffer.from(password, 'utf8'), Buffer.from(salt, 'hex'), 1);
  assert.match(report, new RegExp(`\\r\\nOutput Key: ${key}\\r\\nIterations: 1\\r\\n`));
  assert.equal(await page.$eval('#progress-text', (e) => e.textContent), 'Done: 1 run.');
}

// Records the messages of every worker the page starts from now on.
function watchNewWorkers() {
  const Original = window.Worker;
  window.newWorkerMessages = [];
  window.Worker = function (url) {
    const worker = new Original(url);
    worker.addEventListener('message', (event) => window.newWorkerMessages.push(event.data));
    return worker;
  };
  window.Worker.original = Original;
}

// A 60-second run stops at once; the bar empties; focus returns to Derive
// once a fresh engine makes it usable. The fresh worker loads the engine
// chosen at start-up without timing the engines again, so the footer's
// account of the choice stands.
async function checkCancel(page) {
  const engineNote = await page.$eval('#engine-note', (e) => e.textContent);
  const engine = /^Engine: WebAssembly SIMD/.test(engineNote) ? 'simd' : 'portable';
  await page.evaluate(watchNewWorkers);
  await page.evaluate(setFields, {...Start, seconds: '60'});
  await settle(page);
  await page.click('#derive');
  await page.waitForFunction(() => /seconds, [0-9,]+ runs?\./.test(document.getElementById('progress-text').textContent),
                             {timeout: 30000});
  const cancelledAt = Date.now();
  await page.click('#cancel');
  assert.equal(await page.$eval('#progress-text', (e) => e.textContent), 'Cancelled.');
  assert.equal(await page.$eval('#progress', (e) => e.value), 0);
  await page.waitForFunction(() => !document.getElementById('derive').disabled, {timeout: 30000});
  assert.ok(Date.now() - cancelledAt < 10000);
  assert.equal(await activeId(page), 'derive', 'after Cancel, focus is on Derive');
  assert.equal(await page.$eval('#result', (e) => e.hidden), true);
  assert.equal(await page.$eval('#engine-note', (e) => e.textContent), engineNote);
  const ready = await page.evaluate(() => {
    window.Worker = window.Worker.original;
    return window.newWorkerMessages.filter((m) => m.type === 'ready');
  });
  assert.deepEqual(ready, [{type: 'ready', engine, times: {simd: null, portable: null}, simd: true}],
                   'the worker started after Cancel loads the chosen engine, untimed');
}

// Requests sent to this server must never arrive: the policy blocks them.
async function checkPolicy(page) {
  let arrived = 0;
  const server = http.createServer((request, response) => {
    arrived += 1;
    response.writeHead(200, {'Access-Control-Allow-Origin': '*'}).end('reached');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  try {
    const url = `http://127.0.0.1:${server.address().port}/`;
    const probe = await page.evaluate(policyProbe, url);
    assert.deepEqual(probe, {fromPage: 'blocked', fromWorker: 'blocked', inlineScript: 'blocked'});
    assert.equal(arrived, 0, 'a blocked request reached the server');
  } finally {
    server.close();
  }
}

async function checkAccessibility(page, what) {
  const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
  // Evaluated by the driver, as a script the page's policy would refuse.
  await page.evaluate(axeSource);
  const violations = await page.evaluate(async () => {
    const results = await axe.run(document, {preload: false, resultTypes: ['violations']});
    return results.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
        .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
  assert.deepEqual(violations, [], `axe-core, ${what}`);
  // An error message and a report marked as old on screen too.
  await page.evaluate(setFields, {salt: 'abc'});
  assert.deepEqual(await page.evaluate(lowContrastText), [], `text contrast, ${what}`);
  await page.evaluate(setFields, {salt: ''});
}

// Chromium only: the keyboard alone, and what a screen reader is told.
async function checkKeyboardAndSpeech(page, known) {
  await page.evaluate(setFields, {...Start, password: ''});
  await page.evaluate(watchProgress);
  await page.focus('#password');
  await page.keyboard.type('pw€');
  // Hidden: only that it is not ASCII and its length; shown: the bytes.
  assert.equal(await page.$eval('#password-note', (e) => e.textContent), 'Not ASCII: taken as UTF-8, 5 bytes.');
  assert.equal(await page.$eval('#password-note', (e) => e.closest('[aria-live]')), null);
  await page.keyboard.press('Tab');  // Show
  await page.keyboard.press('Enter');
  assert.equal(await page.$eval('#password', (e) => e.type), 'text');
  assert.equal(await page.$eval('#password-note', (e) => e.textContent),
               'Not ASCII: taken as UTF-8, 5 bytes: 70 77 e2 82 ac');
  assert.deepEqual(await page.$eval('#show', (e) => [e.textContent, e.getAttribute('aria-pressed')]),
                   ['Show', 'true']);
  await page.keyboard.press('Enter');
  assert.deepEqual(await page.$eval('#show', (e) => [e.textContent, e.getAttribute('aria-pressed')]),
                   ['Show', 'false']);
  assert.equal(await page.$eval('#password-note', (e) => e.textContent), 'Not ASCII: taken as UTF-8, 5 bytes.');
  await page.evaluate(setFields, {password: ''});
  await page.focus('#password');
  await page.keyboard.type(known.password);
  await page.keyboard.press('Tab');  // Show
  await page.keyboard.press('Tab');  // salt
  await page.keyboard.type(known.salt);
  await page.keyboard.press('Tab');  // the checked radio: Duration
  await page.keyboard.press('ArrowUp');  // Iterations
  await page.keyboard.press('Tab');  // the count
  assert.equal(await activeId(page), 'iterations');
  await page.keyboard.down('Control');
  await page.keyboard.press('a');
  await page.keyboard.up('Control');
  await page.keyboard.type('2');
  await settle(page);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.announced.includes('Done: 2 runs.'), {timeout: 60000});
  assert.match(await page.$eval('#report', (e) => e.dataset.report), new RegExp(`Output Key: ${known.key}\\r\\n`));
  const seen = await page.evaluate(() => window.progressSeen);
  assert.ok(seen.some((s) => s.text === 'Run 1 of 2.' && s.value === 0.5), JSON.stringify(seen));
  // The progress line changed after each run; the status spoke only twice.
  assert.deepEqual(await page.evaluate(() => window.announced), ['Running…', 'Done: 2 runs.']);
  assert.equal(await page.$eval('#progress', (e) => e.getAttribute('aria-label')), 'Derivation progress');

  // Changed inputs mark the report as being for the earlier ones, and it
  // cannot be copied; the same inputs again make it current.
  const marked = () => [!document.getElementById('report-note').hidden, document.getElementById('copy').disabled,
                        document.getElementById('report').getAttribute('aria-describedby')];
  assert.deepEqual(await page.evaluate(marked), [false, false, null]);
  await page.evaluate(setFields, {iterations: '3'});
  assert.deepEqual(await page.evaluate(marked), [true, true, 'report-note']);
  await page.evaluate(setFields, {iterations: '2'});
  assert.deepEqual(await page.evaluate(marked), [false, false, null]);
  await page.click('#copy');
  await page.waitForFunction(() => document.getElementById('copy-note').textContent !== '');
  await page.evaluate(setFields, {password: 'changed'});
  assert.deepEqual(await page.evaluate(marked), [true, true, 'report-note']);
}

// The same folder from a static server on the loopback interface: the
// engine loads and derives there too.
async function fromStaticServer(browser) {
  const types = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css'};
  const server = http.createServer((request, response) => {
    const name = path.basename(new URL(request.url, 'http://localhost').pathname) || 'index.html';
    const file = path.join(webDir, name);
    if (!fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': types[path.extname(name)] || 'application/octet-stream'});
    response.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  try {
    const page = await browser.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(error.message));
    await page.goto(`http://127.0.0.1:${server.address().port}/${pageFile}`);
    await page.waitForSelector('html[data-ready]', {timeout: 30000});
    const report = await derive(page, {password: 'hunter2', mode: 'iterations', iterations: '2'});
    assert.match(report, /Output Key: 91620b1c3ddb5025c26d8a067bbdf94bd2e83b126f7bbec26c3770c1ad5607f2\r\n/);
    assert.deepEqual(problems, []);
    await page.close();
  } finally {
    server.close();
  }
}

const Desktop = {width: 1280, height: 800};
const Phone = browserName === 'chromium' ?
  {width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true} :
  {width: 390, height: 844};

async function emulateScheme(page, scheme) {
  await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: scheme}]);
}

// axe-core in light and dark mode at one size, with a screenshot of each;
// the page is left in light mode.
async function checkBothSchemes(page, size) {
  await page.screenshot({path: shotName(size), fullPage: true});
  if (!full) return;
  await checkAccessibility(page, `${size}, light`);
  await emulateScheme(page, 'dark');
  await checkAccessibility(page, `${size}, dark`);
  await page.screenshot({path: shotName(`${size}-dark`), fullPage: true});
  await emulateScheme(page, 'light');
}

(async () => {
  fs.mkdirSync(shotDir, {recursive: true});
  const started = Date.now();
  const known = twoRunCase();
  const {browser, close, proxied = []} = await launchers[browserName]();
  const requests = [];
  const problems = [];
  try {
    const version = await browser.version();
    const page = await openPage(browser, requests, problems, Desktop);
    const engine = (await page.$eval('#engine-note', (e) => e.textContent))
        .match(/^Engine: (WebAssembly SIMD|portable WebAssembly), self-test passed\./);
    assert.ok(engine, 'the footer names the engine');
    await checkFieldCases(page);
    await checkCommandLineLimit(page);
    await checkKnownAnswer(page, known);
    await checkBothSchemes(page, 'desktop');
    if (full) await checkKeyboardAndSpeech(page, known);
    await checkCancel(page);

    const phone = browserName === 'webkit' ? page : await openPage(browser, requests, problems, Phone);
    if (phone === page) await page.setViewport(Phone);
    // MiniBrowser's window is no narrower than its toolbar (447 pixels):
    // still a phone's layout, which starts below 480.
    const phoneWidth = await phone.evaluate(() => innerWidth);
    assert.ok(phoneWidth < 480, `a phone-sized window, not ${phoneWidth} pixels wide`);
    await checkUtf8Key(phone);
    await checkBothSchemes(phone, 'phone');

    // What the page fetched, in every engine: only its own files.
    const resources = await page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name));
    const foreign = requests.concat(resources, proxied).filter((url) => !/^(file|blob|data):/.test(url));
    assert.deepEqual(foreign, [], 'the page made network requests');
    assert.deepEqual(problems, [], 'the page reported errors or policy violations');
    await checkPolicy(page);
    if (full) await fromStaticServer(browser);
    console.log(`page test passed in ${version} (${engine[1]}), ${pageFile} ` +
                `(phone ${phoneWidth} pixels wide): ` +
                `${FieldCases.length} field cases, ` +
                `key ${known.key}, ${requests.length} local requests reported, ` +
                `${((Date.now() - started) / 1000).toFixed(1)} s; screenshots in ${shotDir}`);
  } finally {
    await close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
