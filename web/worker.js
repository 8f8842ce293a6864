// The page's worker: loads the engine (the page's first message), then runs
// one derivation a message and posts its progress after every run. The page
// cancels a derivation by ending the worker; it starts a fresh one for the
// next.
'use strict';

self.onmessage = async (event) => {
  const message = event.data;
  try {
    if (message.type === 'load') {
      const engine = await Vardhash.loadEngine(message.engine);
      self.postMessage({type: 'ready', engine});
    } else if (message.type === 'derive') {
      const result = await Vardhash.derive({
        password: message.password,
        salt: message.salt,
        iterations: message.iterations,
        seconds: message.seconds,
        engine: message.engine,
        onProgress: (progress) => self.postMessage({type: 'progress', ...progress}),
      });
      self.postMessage({type: 'result', result});
    }
  } catch (e) {
    self.postMessage({type: 'error', message: e.message});
  }
};
