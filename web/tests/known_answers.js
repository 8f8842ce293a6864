// The cases of testdata/known-answers.txt: {runs, password, salt, key},
// password and salt as bytes (salt null for none), key as lowercase hex.
'use strict';
const fs = require('fs');
const path = require('path');

const KnownAnswersFile = path.join(__dirname, '..', '..', 'testdata', 'known-answers.txt');

const bytes = (hex) => Uint8Array.from(hex.match(/../g) || [], (h) => parseInt(h, 16));

function readKnownAnswers() {
  return fs.readFileSync(KnownAnswersFile, 'utf8').split('\n')
      .filter((line) => line.trim() !== '' && !line.startsWith('#'))
      .map((line) => {
        const [runs, password, salt, key] = line.trim().split(' ');
        return {
          runs: Number(runs),
          password: password === '-' ? new Uint8Array(0) : bytes(password),
          salt: salt === '-' ? null : bytes(salt),
          key,
        };
      });
}

module.exports = {readKnownAnswers, bytes};
