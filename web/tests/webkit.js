// Debian's WebKitGTK MiniBrowser for the page test, driven by
// WebKitWebDriver over W3C WebDriver (a small client over Node's http), on
// a virtual display (Xvfb). Every HTTP and HTTPS request of the browser to
// another host than 127.0.0.1 goes to a recording proxy (proxied, in what
// launchWebKit returns), which answers none.
//
// The page object offers the part of puppeteer's Page the page test uses:
// goto, evaluate, $eval, waitForFunction, waitForSelector, click, type,
// focus, keyboard.type and keyboard.press, setViewport, screenshot, on,
// close.
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const http = require('http');
const net = require('net');
const {startRecordingProxy} = require('./recording_proxy.js');

const MiniBrowserPath = process.env.MINIBROWSER ||
                        '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const ElementKey = 'element-6066-11e4-a52e-4f735466cecf';
// WebDriver's codes for the keys the test presses.
const Keys = {Tab: '\uE004', Enter: '\uE007', Escape: '\uE00C', Backspace: '\uE003',
              ArrowUp: '\uE013', ArrowDown: '\uE015'};

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function freePort() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const {port} = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

// Xvfb picks a free display itself and writes its number to a pipe.
function startDisplay() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                     {stdio: ['ignore', 'ignore', 'ignore', 'pipe']});
  return new Promise((resolve, reject) => {
    let text = '';
    xvfb.on('error', reject);
    xvfb.on('exit', (code) => reject(new Error(`Xvfb ended with ${code}`)));
    xvfb.stdio[3].on('data', (data) => {
      text += data;
      if (text.includes('\n')) resolve({process: xvfb, display: `:${text.trim()}`});
    });
  });
}

// One WebDriver command; with timeoutMs, a command left unanswered that long
// fails instead of waiting for ever.
function webDriverCall(port, method, path, body, timeoutMs) {
  return new Promise((resolve, reject) => {
    const data = body === undefined ? undefined : JSON.stringify(body);
    const request = http.request({host: '127.0.0.1', port, method, path,
                                  headers: {'Content-Type': 'application/json'}}, (response) => {
      let text = '';
      response.setEncoding('utf8');
      response.on('data', (chunk) => { text += chunk; });
      response.on('end', () => {
        const answer = text === '' ? {} : JSON.parse(text);
        if (response.statusCode >= 400) {
          reject(new Error(`WebDriver ${method} ${path}: ${JSON.stringify(answer.value)}`));
        } else {
          resolve(answer.value);
        }
      });
    });
    request.on('error', reject);
    if (timeoutMs) {
      request.setTimeout(timeoutMs, () => {
        request.destroy(new Error(`WebDriver ${method} ${path}: no answer in ${timeoutMs} ms`));
      });
    }
    request.end(data);
  });
}

async function waitForDriver(port) {
  for (let i = 0; i < 100; ++i) {
    try {
      return await webDriverCall(port, 'GET', '/status');
    } catch (e) {
      await sleep(100);
    }
  }
  throw new Error('WebKitWebDriver did not answer');
}

class WebKitPage {
  constructor(port, session) {
    this.port = port;
    this.base = `/session/${session}`;
    this.keyboard = {
      type: (text) => this.keys(Array.from(text)),
      press: (key) => this.keys([Keys[key] || key]),
    };
  }

  call(method, path, body) {
    return webDriverCall(this.port, method, this.base + path, body);
  }

  async goto(url) {
    await this.call('POST', '/url', {url});
  }

  // The function's source runs in the page, as puppeteer sends it; its
  // result comes back as JSON.
  async evaluate(fn, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${fn}).apply(null, ${JSON.stringify(args)}))
        .then((value) => done({value: value === undefined ? null : value}),
              (e) => done({error: String(e && e.stack || e)}));`;
    const answer = await this.call('POST', '/execute/async', {script, args: []});
    if (answer.error) throw new Error(answer.error);
    return answer.value;
  }

  $eval(selector, fn, ...args) {
    return this.evaluate(`(selector, ...args) => (${fn})(document.querySelector(selector), ...args)`,
                         selector, ...args);
  }

  async waitForFunction(fn, options = {}, ...args) {
    const deadline = Date.now() + (options.timeout || 30000);
    for (;;) {
      if (await this.evaluate(fn, ...args)) return;
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${fn}`);
      await sleep(100);
    }
  }

  waitForSelector(selector, options) {
    return this.waitForFunction((s) => document.querySelector(s) !== null, options, selector);
  }

  async element(selector) {
    const found = await this.call('POST', '/element', {using: 'css selector', value: selector});
    return found[ElementKey];
  }

  async click(selector) {
    await this.call('POST', `/element/${await this.element(selector)}/click`, {});
  }

  async type(selector, text) {
    await this.call('POST', `/element/${await this.element(selector)}/value`, {text});
  }

  focus(selector) {
    return this.evaluate((s) => document.querySelector(s).focus(), selector);
  }

  async keys(values) {
    const actions = values.flatMap((value) => [{type: 'keyDown', value}, {type: 'keyUp', value}]);
    await this.call('POST', '/actions', {actions: [{type: 'key', id: 'keyboard', actions}]});
    await this.call('DELETE', '/actions');
  }

  // The window is made as much larger than the viewport as its frame takes.
  async setViewport({width, height}) {
    await this.call('POST', '/window/rect', {width, height});
    const inner = await this.evaluate(() => [innerWidth, innerHeight]);
    await this.call('POST', '/window/rect', {width: 2 * width - inner[0], height: 2 * height - inner[1]});
  }

  async screenshot({path}) {
    fs.writeFileSync(path, Buffer.from(await this.call('GET', '/screenshot'), 'base64'));
  }

  // WebDriver reports no events; requests are the proxy's to see.
  on() {}

  async close() {}
}

// MiniBrowser now and then dies while it starts, and WebKitWebDriver then
// never answers the new session: a start is given this long, and tried again
// with a fresh driver and display (two starts in a row have failed in CI).
const SessionStartMs = 20000;
const SessionStartAttempts = 6;

// Starts the display, the driver and one browser session; the session, or
// an error once the driver and the display it started are stopped again.
async function startSession(proxyAddress) {
  const display = await startDisplay();
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`],
                       {stdio: 'ignore', env: {...process.env, DISPLAY: display.display}});
  try {
    await waitForDriver(port);
    const session = await webDriverCall(port, 'POST', '/session', {capabilities: {alwaysMatch: {
      // The loopback address goes direct: the page test's own server
      // counts what reaches it there.
      'proxy': {proxyType: 'manual', httpProxy: proxyAddress, sslProxy: proxyAddress,
                noProxy: ['127.0.0.1']},
      'webkitgtk:browserOptions': {binary: MiniBrowserPath, args: ['--automation']},
    }}}, SessionStartMs);
    return {display, driver, port, session};
  } catch (e) {
    driver.kill();
    display.process.removeAllListeners('exit');
    display.process.kill();
    throw e;
  }
}

// The display, the driver and one browser session; the browser's newPage
// gives the session's one page (WebKitWebDriver drives one window).
async function launchWebKit() {
  const proxy = await startRecordingProxy();
  let started = null;
  for (let attempt = 1; started === null; ++attempt) {
    try {
      started = await startSession(`${proxy.host}:${proxy.port}`);
    } catch (e) {
      if (attempt === SessionStartAttempts) {
        proxy.close();
        throw e;
      }
      console.error(`WebKit session start ${attempt} failed (${e.message}); trying again`);
    }
  }
  const {display, driver, port, session} = started;
  const page = new WebKitPage(port, session.sessionId);
  const version = session.capabilities.browserVersion;
  const browser = {
    newPage: async () => page,
    version: async () => `WebKitGTK ${version}`,
  };
  const close = async () => {
    try {
      await page.call('DELETE', '');
    } finally {
      driver.kill();
      display.process.removeAllListeners('exit');
      display.process.kill();
      proxy.close();
    }
  };
  // The driver starts MiniBrowser, which starts the page's web process.
  return {browser, close, proxied: proxy.requested, processId: driver.pid};
}

module.exports = {launchWebKit};
