// The page's start-up in one browser engine: LOADS times, each in a freshly
// started browser, the page is opened from file:// and timed from its
// navigation to an engine ready for the first run (the page's own mark,
// data-ready, in milliseconds of its clock), and by the processor time
// used meanwhile by the process that runs the page and its worker, and by
// all the browser's processes (on a shared machine the wall clock also
// counts the time they waited for a core; the browser's processes also
// finish their own start meanwhile). Prints the engine chosen and the
// times the choice measured.
//
//   node startup.js WEB_DIR [chromium|firefox|webkit] [LOADS] [index.html|vardhash.html]
'use strict';
const path = require('path');
const {pathToFileURL} = require('url');
const {processesWith, processTree, processorMsBetween, processorName, threadTimes} =
    require('./processor_time.js');

const webDir = path.resolve(process.argv[2] || '');
const browserName = process.argv[3] || 'chromium';
const loads = Number(process.argv[4] || 5);
const pageFile = process.argv[5] || 'vardhash.html';

const launchers = {
  chromium: () => require('./chromium.js').launchChromium(),
  firefox: () => require('./firefox.js').launchFirefox(),
  webkit: () => require('./webkit.js').launchWebKit(),
};

// What the command line of the process that runs the page holds.
const pageProcess = {chromium: '--type=renderer', firefox: '-isForBrowser', webkit: 'WebKitWebProcess'};

async function oneLoad() {
  const {browser, close, processId} = await launchers[browserName]();
  try {
    const page = await browser.newPage();
    const before = threadTimes(processTree(processId));
    await page.goto(pathToFileURL(path.join(webDir, pageFile)).href);
    // Polled now and then, so that the waiting adds little to the page's work.
    await page.waitForFunction(() => document.documentElement.dataset.ready, {timeout: 60000, polling: 200});
    const after = threadTimes(processTree(processId));
    const pageThreads = threadTimes(processesWith(processId, pageProcess[browserName]));
    const pageMs = processorMsBetween(before, new Map([...after].filter(([tid]) => pageThreads.has(tid))));
    const readyMs = Number(await page.$eval('html', (h) => h.dataset.ready));
    const engine = await page.$eval('#engine-note', (e) => e.textContent);
    return {readyMs, pageMs, browserMs: processorMsBetween(before, after), engine,
            version: await browser.version()};
  } finally {
    await close();
  }
}

(async () => {
  console.log(`processor: ${processorName()}`);
  for (let i = 0; i < loads; ++i) {
    const {readyMs, pageMs, browserMs, engine, version} = await oneLoad();
    if (i === 0) console.log(`${version}, ${pageFile} from file://`);
    console.log(`load ${i + 1}: ready after ${readyMs} ms; processor time ${Math.round(pageMs)} ms in the ` +
                `page's process, ${Math.round(browserMs)} ms in all; ${engine}`);
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
