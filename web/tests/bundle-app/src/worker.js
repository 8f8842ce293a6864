// The app's worker: derives the cases it is sent, off the page's main
// thread, and posts the results.
import {deriveCases} from './derive_cases.js';

self.onmessage = async ({data: cases}) => {
  try {
    self.postMessage(await deriveCases(cases));
  } catch (e) {
    self.postMessage({error: String((e && e.stack) || e)});
  }
};
