// The page: reads the form, runs the derivation in a worker (so the page
// stays responsive), shows its progress and the program's report.
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);
  const form = $('form');
  const passwordInput = $('password');
  const saltInput = $('salt');
  const deriveButton = $('derive');
  const cancelButton = $('cancel');
  const progressBar = $('progress');
  const progressText = $('progress-text');
  const MaxPasswordBytes = 511;
  const MaxCount = 4294967295;

  const encoder = new TextEncoder();
  const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join(' ');
  const grouped = (n) => String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ',');

  // --- The fields, checked as the user types ---------------------------

  // The password's bytes, or an error text.
  function checkPassword() {
    const bytes = encoder.encode(passwordInput.value);
    const note = $('password-note');
    let error = null;
    if (bytes.length > MaxPasswordBytes)
      error = `Too long: ${bytes.length} bytes as UTF-8; at most ${MaxPasswordBytes} are taken.`;
    else if (bytes.indexOf(0) >= 0) error = 'A zero character cannot be part of the password.';
    if (error) note.textContent = error;
    else if (/[^\x00-\x7f]/.test(passwordInput.value))
      note.textContent = `Not ASCII: taken as UTF-8, ${bytes.length} bytes: ${hex(bytes)}`;
    else note.textContent = '';
    passwordInput.setAttribute('aria-invalid', error ? 'true' : 'false');
    return {bytes, error};
  }

  // The program's rule: a salt is exactly 64 hexadecimal digits, either case.
  function checkSalt() {
    const text = saltInput.value.trim();
    const note = $('salt-note');
    let error = null;
    let bytes = null;
    const wrong = /[^0-9a-fA-F]/.exec(text);
    if (text === '') note.textContent = 'No salt: the first run uses the empty salt.';
    else if (wrong) error = `Not a hexadecimal digit: “${wrong[0]}” at position ${wrong.index + 1}.`;
    else if (text.length !== 64) error = `${text.length} of 64 hexadecimal digits.`;
    else {
      bytes = new Uint8Array(32);
      for (let i = 0; i < 32; ++i) bytes[i] = parseInt(text.substr(2 * i, 2), 16);
      note.textContent = 'Salt: 32 bytes.';
    }
    if (error) note.textContent = error;
    saltInput.setAttribute('aria-invalid', error ? 'true' : 'false');
    return {bytes, error};
  }

  function checkWork() {
    const mode = form.elements.mode.value;
    const input = $(mode);
    const value = Number(input.value);
    const valid = input.value !== '' && Number.isInteger(value) && value >= 1 && value <= MaxCount;
    const error = valid ? null : `${mode === 'iterations' ? 'The count' : 'The duration'} must ` +
                                 `be a whole number from 1 to ${grouped(MaxCount)}.`;
    $('work-note').textContent = error || '';
    $('iterations').disabled = mode !== 'iterations';
    $('seconds').disabled = mode !== 'seconds';
    return {mode, value, error};
  }

  let engineReady = false;
  let running = false;

  function updateButtons() {
    const fine = !checkPassword().error && !checkSalt().error && !checkWork().error;
    deriveButton.disabled = !engineReady || running || !fine;
    cancelButton.disabled = !running;
  }

  passwordInput.addEventListener('input', updateButtons);
  saltInput.addEventListener('input', updateButtons);
  form.addEventListener('input', updateButtons);
  form.addEventListener('change', updateButtons);

  $('show').addEventListener('click', () => {
    const shown = passwordInput.type === 'password';
    passwordInput.type = shown ? 'text' : 'password';
    $('show').textContent = shown ? 'Hide' : 'Show';
    $('show').setAttribute('aria-pressed', String(shown));
  });

  // --- The worker --------------------------------------------------------

  let worker = null;
  let request = null;

  function startWorker() {
    engineReady = false;
    const url = URL.createObjectURL(new Blob([VardhashWorkerSource], {type: 'text/javascript'}));
    worker = new Worker(url);
    URL.revokeObjectURL(url);
    worker.onmessage = (event) => handle(event.data);
    worker.onerror = (event) => fail(event.message || 'the worker failed');
    worker.postMessage({type: 'load', engine: 'auto'});
  }

  function showProgress(runs, elapsedMs) {
    if (request.iterations) {
      progressBar.value = runs / request.iterations;
      progressText.textContent = `Run ${grouped(runs)} of ${grouped(request.iterations)}.`;
    } else {
      progressBar.value = Math.min(elapsedMs / (request.seconds * 1000), 1);
      progressText.textContent = `${(elapsedMs / 1000).toFixed(1)} of ${grouped(request.seconds)} ` +
                                 `seconds, ${grouped(runs)} runs.`;
    }
  }

  function handle(message) {
    if (message.type === 'ready') {
      engineReady = true;
      const name = message.engine === 'simd' ? 'WebAssembly SIMD' : 'portable WebAssembly';
      $('engine-note').textContent = `Engine: ${name}, self-test passed.`;
      // The first engine of the page marks the start-up's end (the page's
      // milliseconds since navigation); a worker started after Cancel
      // leaves the progress line saying so.
      if (!document.documentElement.dataset.ready) {
        document.documentElement.dataset.ready = String(Math.round(performance.now()));
        progressText.textContent = 'Ready.';
      }
      updateButtons();
    } else if (message.type === 'progress') {
      showProgress(message.runs, message.elapsedMs);
    } else if (message.type === 'result') {
      finish();
      const result = message.result;
      $('report').textContent = result.report.replace(/\r\n/g, '\n');
      $('report').dataset.report = result.report;
      $('result').hidden = false;
      $('copy-note').textContent = '';
      progressBar.value = 1;
      progressText.textContent = `Done: ${grouped(result.iterations)} runs.`;
    } else if (message.type === 'error') {
      fail(message.message);
    }
  }

  function finish() {
    running = false;
    updateButtons();
  }

  function fail(text) {
    running = false;
    progressText.textContent = `Error: ${text}`;
    updateButtons();
  }

  form.addEventListener('submit', (event) => {
    event.preventDefault();
    const password = checkPassword();
    const salt = checkSalt();
    const work = checkWork();
    if (!engineReady || running || password.error || salt.error || work.error) return;
    request = {
      type: 'derive',
      password: password.bytes,
      salt: salt.bytes,
      iterations: work.mode === 'iterations' ? work.value : undefined,
      seconds: work.mode === 'seconds' ? work.value : undefined,
    };
    running = true;
    $('result').hidden = true;
    progressBar.value = 0;
    progressText.textContent = 'Running…';
    updateButtons();
    cancelButton.focus();
    worker.postMessage(request);
  });

  function cancel() {
    if (!running) return;
    worker.terminate();
    running = false;
    startWorker();
    progressText.textContent = 'Cancelled.';
    updateButtons();
    deriveButton.focus();
  }
  cancelButton.addEventListener('click', cancel);
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') cancel();
  });

  $('copy').addEventListener('click', async () => {
    const text = $('report').dataset.report;
    try {
      await navigator.clipboard.writeText(text);
      $('copy-note').textContent = 'Copied, with the program\'s CR LF line ends.';
    } catch (e) {
      // Without clipboard access the report is selected for a manual copy.
      const range = document.createRange();
      range.selectNodeContents($('report'));
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      $('copy-note').textContent = 'Selected: copy it with the keyboard.';
    }
  });

  updateButtons();
  startWorker();
})();
