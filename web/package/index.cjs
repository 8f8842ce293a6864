// Vardhash for JavaScript: the npm package's CommonJS module for what is
// not Node and asks by require: a test environment with a DOM (Jest's
// jsdom), a bundle of CommonJS for browsers. The interface
// (interface.js) over both engine forms, embedded in this file
// (embedded_engines.js), which the build puts after it; derivations run
// on the calling thread, as with index.js, the ES module for the same
// places. See interface.js and index.d.ts for what it does.
'use strict';

const {derive, check, loadEngine, engineTimes, simdSupported, closePool, setPoolSize, poolSize, setPoolIdleTime,
       poolIdleTime} = vardhashInterface(vardhashEmbeddedEngine);

// Written out name by name, so that an import of this file finds each.
module.exports = {derive, check, loadEngine, engineTimes, simdSupported, closePool, setPoolSize, poolSize,
                  setPoolIdleTime, poolIdleTime};
