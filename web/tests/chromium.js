// Headless Debian Chromium through puppeteer-core, for the browser test and
// the speed comparison: a fresh profile each time, nothing of the browser's
// own traffic (updates, sync, safe browsing), no sandbox (CI runs as root).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const ChromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';

async function launchChromium() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vardhash-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: ChromiumPath,
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--headless=new', '--disable-gpu', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--no-first-run',
           '--disable-default-apps', '--disable-extensions'],
  });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return {browser, close, processId: browser.process().pid};
}

module.exports = {launchChromium};
