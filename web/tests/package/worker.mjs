// The package in a module worker, where import maps do not reach: imported
// by its URL. Derives what each message asks for and posts the result, or
// the error's name and message.
import {derive} from './node_modules/vardhash/index.js';

self.onmessage = async ({data}) => {
  try {
    const {key, iterations, engine} = await derive(data);
    self.postMessage({key, iterations, engine});
  } catch (e) {
    self.postMessage({error: {name: e.name, message: e.message}});
  }
};
