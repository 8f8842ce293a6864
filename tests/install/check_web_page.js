// The page as the release ships it, opened from file:// in headless
// Chromium with nothing beside it: it must get ready and derive the key of
// a known answer with a salt and two runs, as a user would, through its
// fields and its Derive button. The expected key is testdata/known-answers.txt's.
//
//   node tests/install/check_web_page.js PAGE.html
//
// Uses the web tests' Chromium launcher and their npm packages
// (npm ci --prefix web/tests).
'use strict';
const path = require('node:path');
const {pathToFileURL} = require('node:url');
const webTests = path.join(__dirname, '..', '..', 'web', 'tests');
const {launchChromium} = require(path.join(webTests, 'chromium.js'));
const {readKnownAnswers} = require(path.join(webTests, 'known_answers.js'));

const ReadyTimeoutMs = 60000;
const DeriveTimeoutMs = 120000;
const hex = (bytes) => Buffer.from(bytes).toString('hex');

// A case the page's password field can take as typed: printable ASCII,
// with a salt, two runs (so the chaining is exercised).
function knownCase() {
  const c = readKnownAnswers().find((k) => k.runs === 2 && k.salt !== null && k.password.length > 0 &&
                                           k.password.every((b) => b > 0x20 && b < 0x7f));
  if (!c) throw new Error('testdata/known-answers.txt holds no 2-run case with a salt and a printable password');
  return {password: Buffer.from(c.password).toString('latin1'), salt: hex(c.salt), key: c.key};
}

// In the page: the fields set as a user sets them, then Derive.
function fillAndDerive({password, salt}) {
  const set = (id, value) => {
    const input = document.getElementById(id);
    input.value = value;
    input.dispatchEvent(new Event('input', {bubbles: true}));
  };
  document.getElementById('mode-iterations').click();
  set('password', password);
  set('salt', salt);
  set('iterations', '2');
}

async function derivedKey(page, known) {
  await page.evaluate(fillAndDerive, known);
  await page.waitForFunction(() => !document.getElementById('form').dataset.checking &&
                                   !document.getElementById('derive').disabled, {timeout: 10000});
  await page.click('#derive');
  await page.waitForFunction(() => !document.getElementById('result').hidden, {timeout: DeriveTimeoutMs});
  const report = await page.$eval('#report', (e) => e.dataset.report);
  const line = report.match(/\r\nOutput Key: ([0-9a-f]{64})\r\nIterations: 2\r\n/);
  if (!line) throw new Error(`the page's report has no key for 2 runs:\n${report}`);
  return line[1];
}

async function main(pageFile) {
  const known = knownCase();
  const {browser, close} = await launchChromium();
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(pathToFileURL(path.resolve(pageFile)).href);
    try {
      await page.waitForSelector('html[data-ready]', {timeout: ReadyTimeoutMs});
    } catch (e) {
      throw new Error(`${pageFile} did not get ready in ${ReadyTimeoutMs / 1000} s from file:// ` +
                      `with nothing beside it${errors.length ? `: ${errors.join('; ')}` : ''}`);
    }
    const key = await derivedKey(page, known);
    if (key !== known.key) {
      throw new Error(`${pageFile} derived ${key} for a known answer whose key is ${known.key}`);
    }
    console.log(`${path.basename(pageFile)} from file://, in ${await browser.version()}: ` +
                `the known key ${key} (2 runs, with a salt)`);
  } finally {
    await close();
  }
}

if (process.argv.length !== 3) {
  console.error('usage: node tests/install/check_web_page.js PAGE.html');
  process.exit(2);
}
main(process.argv[2]).catch((e) => {
  console.error(`check_web_page: ${e.message}`);
  process.exit(1);
});
