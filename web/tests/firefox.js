// Debian's Firefox ESR through puppeteer-core over WebDriver BiDi, for the
// page test: a fresh profile each time, headless, none of the browser's
// own traffic (puppeteer's preferences turn off updates, telemetry and
// the like). BiDi reports no request of a worker, so every HTTP and HTTPS
// request to another host than 127.0.0.1 goes to a recording proxy
// (proxied, in what launchFirefox returns), which answers none.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const {startRecordingProxy} = require('./recording_proxy.js');

const FirefoxPath = process.env.FIREFOX || '/usr/bin/firefox-esr';

async function launchFirefox() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vardhash-firefox-'));
  const proxy = await startRecordingProxy();
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: FirefoxPath,
    headless: true,
    userDataDir: profile,
    // Without it, the browser keeps its own remote settings server.
    env: {...process.env, MOZ_REMOTE_SETTINGS_DEVTOOLS: '1'},
    extraPrefsFirefox: {
      'network.proxy.type': 1,
      'network.proxy.http': proxy.host,
      'network.proxy.http_port': proxy.port,
      'network.proxy.ssl': proxy.host,
      'network.proxy.ssl_port': proxy.port,
      'network.proxy.no_proxies_on': '127.0.0.1',
      // The browser's own remote settings, which puppeteer leaves on, from
      // nowhere.
      'services.settings.server': 'data:,#remote-settings-dummy/v1',
    },
  });
  const close = async () => {
    try {
      await browser.close();
    } finally {
      proxy.close();
      fs.rmSync(profile, {recursive: true, force: true});
    }
  };
  return {browser, close, proxied: proxy.requested, processId: browser.process().pid};
}

module.exports = {launchFirefox};
