// Debian's Firefox ESR through puppeteer-core over WebDriver BiDi, for the
// page test: a fresh profile each time, headless, none of the browser's
// own traffic (puppeteer's preferences turn off updates, telemetry and
// the like).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const FirefoxPath = process.env.FIREFOX || '/usr/bin/firefox-esr';

async function launchFirefox() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vardhash-firefox-'));
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: FirefoxPath,
    headless: true,
    userDataDir: profile,
  });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return {browser, close};
}

module.exports = {launchFirefox};
