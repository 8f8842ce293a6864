// The app: derives the cases on the page's main thread, then in a Worker
// that startWorker() starts (each bundler's way of naming a worker's
// script), and leaves both results, or the error, in window.vardhashResults.
import {cases} from './cases.js';
import {deriveCases} from './derive_cases.js';

function inWorker(worker) {
  return new Promise((resolve, reject) => {
    worker.onmessage = ({data}) => resolve(data);
    worker.onerror = (event) => reject(new Error(`the worker failed: ${event.message}`));
    worker.postMessage(cases);
  });
}

export async function runChecks(startWorker) {
  try {
    const main = await deriveCases(cases);
    const worker = startWorker();
    try {
      window.vardhashResults = {main, worker: await inWorker(worker)};
    } finally {
      worker.terminate();
    }
  } catch (e) {
    window.vardhashResults = {error: String((e && e.stack) || e)};
  }
}
