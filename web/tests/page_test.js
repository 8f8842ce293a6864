// The page in headless Chromium, opened from file://, driven with the
// keyboard: a password, a salt and 2 iterations give the known answer's
// key; progress is shown; Cancel stops a long run; the browser makes no
// network request and the page's Content-Security-Policy is never
// violated. Saves screenshots (desktop and phone sized) in SHOT_DIR.
//
//   node page_test.js WEB_DIR SHOT_DIR
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {pathToFileURL} = require('node:url');
const {launchChromium} = require('./chromium.js');
const {readKnownAnswers} = require('./known_answers.js');

const webDir = path.resolve(process.argv[2]);
const shotDir = path.resolve(process.argv[3]);
const pageUrl = pathToFileURL(path.join(webDir, 'index.html')).href;
const hex = (b) => Buffer.from(b).toString('hex');

// A known answer with a printable password, a salt and 2 runs.
function twoRunCase() {
  const c = readKnownAnswers().find((k) => k.runs === 2 && k.salt !== null &&
                                           k.password.every((b) => b > 0x20 && b < 0x7f));
  assert.ok(c, 'the known answers hold a 2-run case with a salt and a printable password');
  return {password: Buffer.from(c.password).toString('latin1'), salt: hex(c.salt).toUpperCase(),
          key: c.key};
}

// Records what the page shows in its progress line and bar.
function watchProgress() {
  window.progressSeen = [];
  const text = document.getElementById('progress-text');
  const bar = document.getElementById('progress');
  new MutationObserver(() => window.progressSeen.push({text: text.textContent, value: bar.value}))
      .observe(text, {childList: true, characterData: true, subtree: true});
}

async function openPage(browser, requests, problems) {
  const page = await browser.newPage();
  // Every request the page or its worker makes; only the page's own files
  // (file:) and the worker's Blob may appear.
  page.on('request', (request) => requests.push(request.url()));
  page.on('console', (message) => {
    if (/Content Security Policy|Refused/i.test(message.text())) problems.push(message.text());
  });
  page.on('pageerror', (error) => problems.push(error.message));
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  cdp.on('Network.requestWillBeSent', (event) => requests.push(event.request.url));
  await page.goto(pageUrl);
  await page.waitForSelector('html[data-ready]', {timeout: 30000});
  return page;
}

// The same folder from a static server on the loopback interface: the
// engine loads and derives there too.
async function fromStaticServer(browser) {
  const http = require('node:http');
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
    await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
    await page.waitForSelector('html[data-ready]', {timeout: 30000});
    await page.type('#password', 'hunter2');
    await page.click('#mode-iterations');
    await page.$eval('#iterations', (e) => { e.value = '2'; e.dispatchEvent(new Event('input', {bubbles: true})); });
    await page.click('#derive');
    await page.waitForSelector('#result:not([hidden])', {timeout: 60000});
    assert.match(await page.$eval('#report', (e) => e.dataset.report),
                 /Output Key: 91620b1c3ddb5025c26d8a067bbdf94bd2e83b126f7bbec26c3770c1ad5607f2\r\n/);
    assert.deepEqual(problems, []);
    await page.close();
  } finally {
    server.close();
  }
}

(async () => {
  fs.mkdirSync(shotDir, {recursive: true});
  const {browser, close} = await launchChromium();
  const requests = [];
  const problems = [];
  try {
    const page = await openPage(browser, requests, problems);
    const known = twoRunCase();
    await page.evaluate(watchProgress);
    assert.match(await page.$eval('#engine-note', (e) => e.textContent), /WebAssembly SIMD/);

    // The keyboard alone: password, Show, salt, the work choice, the count, Enter.
    await page.focus('#password');
    await page.keyboard.type(known.password);
    await page.keyboard.press('Tab');  // Show
    await page.keyboard.press('Enter');
    assert.equal(await page.$eval('#password', (e) => e.type), 'text');
    await page.keyboard.press('Tab');  // salt
    await page.keyboard.type(known.salt.slice(0, 10));
    assert.match(await page.$eval('#salt-note', (e) => e.textContent), /10 of 64 hexadecimal digits/);
    assert.equal(await page.$eval('#derive', (e) => e.disabled), true);
    await page.keyboard.type('g');
    assert.match(await page.$eval('#salt-note', (e) => e.textContent), /Not a hexadecimal digit: “g”/);
    await page.keyboard.press('Backspace');
    await page.keyboard.type(known.salt.slice(10));
    assert.match(await page.$eval('#salt-note', (e) => e.textContent), /Salt: 32 bytes/);
    await page.keyboard.press('Tab');  // the checked radio: Duration
    await page.keyboard.press('ArrowUp');  // Iterations
    assert.equal(await page.$eval('#mode-iterations', (e) => e.checked), true);
    await page.keyboard.press('Tab');  // the count
    assert.equal(await page.evaluate(() => document.activeElement.id), 'iterations');
    await page.keyboard.down('Control');
    await page.keyboard.press('a');
    await page.keyboard.up('Control');
    await page.keyboard.type('2');
    await page.keyboard.press('Enter');

    await page.waitForSelector('#result:not([hidden])', {timeout: 60000});
    const report = await page.$eval('#report', (e) => e.dataset.report);
    assert.match(report, new RegExp(`\\r\\nOutput Key: ${known.key}\\r\\nIterations: 2\\r\\n`));
    assert.match(report, new RegExp(`^\\r\\n  Password: ${known.password.replace(/[^\w]/g, '\\$&')}\\r\\n` +
                                    `      Salt: ${known.salt.toLowerCase()}\\r\\nIterations: 2\\r\\n`));
    const seen = await page.evaluate(() => window.progressSeen);
    assert.ok(seen.some((s) => s.text === 'Run 1 of 2.' && s.value === 0.5), JSON.stringify(seen));
    assert.ok(seen.some((s) => s.text === 'Done: 2 runs.'), JSON.stringify(seen));

    // A non-ASCII password: the page says so and shows its UTF-8 bytes.
    await page.focus('#password');
    await page.keyboard.type('€');
    assert.match(await page.$eval('#password-note', (e) => e.textContent), /Not ASCII: taken as UTF-8, .* e2 82 ac$/);
    await page.keyboard.press('Backspace');

    await page.screenshot({path: path.join(shotDir, 'page.png'), fullPage: true});

    // Cancel: a 60-second run stops at once and the page can run again.
    await page.click('#mode-seconds');
    await page.$eval('#seconds', (e) => { e.value = '60'; e.dispatchEvent(new Event('input', {bubbles: true})); });
    await page.click('#derive');
    await page.waitForFunction(() => /seconds, [0-9,]+ runs\./.test(document.getElementById('progress-text').textContent),
                               {timeout: 30000});
    const cancelledAt = Date.now();
    await page.click('#cancel');
    assert.equal(await page.$eval('#progress-text', (e) => e.textContent), 'Cancelled.');
    await page.waitForFunction(() => !document.getElementById('derive').disabled, {timeout: 30000});
    assert.ok(Date.now() - cancelledAt < 10000);
    assert.equal(await page.$eval('#result', (e) => e.hidden), true);

    // The report's copy button answers (copied, or selected for the keyboard).
    await page.click('#mode-iterations');
    await page.click('#derive');
    await page.waitForSelector('#result:not([hidden])', {timeout: 60000});
    await page.click('#copy');
    await page.waitForFunction(() => document.getElementById('copy-note').textContent !== '');

    // A phone-sized screen, with a report on it.
    const phone = await browser.newPage();
    await phone.setViewport({width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
    phone.on('request', (request) => requests.push(request.url()));
    await phone.goto(pageUrl);
    await phone.waitForSelector('html[data-ready]', {timeout: 30000});
    await phone.type('#password', 'pâté');
    await phone.type('#salt', known.salt);
    await phone.click('#mode-iterations');
    await phone.click('#derive');
    await phone.waitForSelector('#result:not([hidden])', {timeout: 60000});
    await phone.screenshot({path: path.join(shotDir, 'page-phone.png'), fullPage: true});

    const foreign = requests.filter((url) => !/^(file|blob|data):/.test(url));
    assert.deepEqual(foreign, [], 'the page made network requests');
    assert.deepEqual(problems, [], 'the page reported errors or policy violations');
    await fromStaticServer(browser);
    console.log(`page test passed: key ${known.key}, ${requests.length} local requests, ` +
                `screenshots in ${shotDir}`);
  } finally {
    await close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
