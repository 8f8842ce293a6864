// The page: reads the form, runs the derivation in a worker (so the page
// stays responsive), shows its progress and the program's report.
//
// Every field is checked on every change, each on its own, so that each
// shows its own message; Derive is usable exactly when all of them are
// valid, the engine is ready and nothing runs. Whether the program's
// command line could carry the password (with this salt and count) is the
// worker's answer, since the module knows the program's rules.
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);
  const form = $('form');
  const passwordInput = $('password');
  const showButton = $('show');
  const saltInput = $('salt');
  const deriveButton = $('derive');
  const cancelButton = $('cancel');
  const progressBar = $('progress');
  const progressText = $('progress-text');
  const MaxCount = 4294967295;
  // A screen reader hears the progress at the start, at the end and at
  // most this often in between.
  const AnnounceEveryMs = 5000;

  const encoder = new TextEncoder();
  // The password's UTF-8 bytes, for one use: the caller zeroes the array
  // after it (postMessage has copied it by then), so that no copy of the
  // password stays in the page's arrays.
  const passwordBytes = () => encoder.encode(passwordInput.value);
  const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join(' ');
  const grouped = (n) => String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ',');
  const counted = (n, one, many) => `${grouped(n)} ${n === 1 ? one : many}`;
  const sentence = (text) => text.charAt(0).toUpperCase() + text.slice(1) +
                             (/[.!?]$/.test(text) ? '' : '.');

  // A field's message and its aria-invalid; a field without error has
  // aria-invalid="false" so that the state is always stated.
  function showFieldState(input, error, text) {
    input.setAttribute('aria-invalid', error ? 'true' : 'false');
    $(`${input.id}-note`).textContent = error || text || '';
  }

  // --- The fields, each checked on its own ------------------------------

  // The program's rule: a salt is exactly 64 hexadecimal digits, either case.
  function checkSalt() {
    const text = saltInput.value.trim();
    let error = null;
    let bytes = null;
    let note = '';
    const wrong = /[^0-9a-fA-F]/.exec(text);
    if (text === '') note = 'No salt: the first run uses the empty salt.';
    else if (wrong) error = `Not a hexadecimal digit: ${quoted(wrong[0])} at position ${wrong.index + 1}.`;
    else if (text.length !== 64) error = `${text.length} hexadecimal digits: a salt has exactly 64.`;
    else {
      bytes = new Uint8Array(32);
      for (let i = 0; i < 32; ++i) bytes[i] = parseInt(text.substr(2 * i, 2), 16);
      note = 'Salt: 32 bytes.';
    }
    showFieldState(saltInput, error, note);
    return {bytes, error, text: text.toLowerCase()};
  }

  function quoted(character) {
    return character === ' ' ? 'a space' : `“${character}”`;
  }

  // A count or a duration as the program reads one: decimal digits only
  // (no sign, exponent, point or space), from 1 to the largest 32-bit value.
  function countError(text, what) {
    if (text === '') return `Enter the ${what}.`;
    const wrong = /[^0-9]/.exec(text);
    if (wrong) return `Digits only: ${quoted(wrong[0])} at position ${wrong.index + 1}.`;
    const significant = text.replace(/^0+/, '');
    if (significant === '') return 'At least 1.';
    if (significant.length > 10 || Number(significant) > MaxCount) return `At most ${grouped(MaxCount)}.`;
    return null;
  }

  const workFields = {
    iterations: {input: $('iterations'), what: 'number of runs'},
    seconds: {input: $('seconds'), what: 'number of seconds'},
  };

  // The chosen mode's field is enabled and checked; the other one is
  // disabled and says nothing, since the run does not use it.
  function checkWork() {
    const mode = form.elements.mode.value;
    let result = null;
    for (const [name, field] of Object.entries(workFields)) {
      const chosen = name === mode;
      field.input.disabled = !chosen;
      const error = chosen ? countError(field.input.value, field.what) : null;
      showFieldState(field.input, error);
      if (chosen) result = {mode, value: error ? null : Number(field.input.value), error};
    }
    return result;
  }

  // The password's validity comes from the worker, for the latest request
  // only; until it answers, the password counts as not yet valid. A change
  // that leaves the request as it was (the change event after an input
  // event, say) keeps the answer: Enter in a field then still submits.
  const passwordCheck = {id: 0, request: null, answered: false, problem: null};

  function askPasswordCheck(inputs) {
    // A worker still loading is asked once it is ready (handle: 'ready').
    if (!engineReady) return;
    const {salt, work} = inputs;
    const iterations = work.mode === 'iterations' && !work.error ? work.value : undefined;
    const seconds = work.mode === 'seconds' && !work.error ? work.value : undefined;
    const request = {password: inputs.password, salt: salt.bytes ? salt.text : null, iterations,
                     seconds};
    if (sameInputs(request, passwordCheck.request)) return;
    passwordCheck.request = request;
    passwordCheck.id += 1;
    passwordCheck.answered = false;
    form.dataset.checking = 'true';
    const password = passwordBytes();
    worker.postMessage({type: 'check', id: passwordCheck.id, password, salt: salt.bytes,
                        iterations, seconds});
    password.fill(0);
  }

  function passwordChecked(message) {
    if (message.id !== passwordCheck.id) return;
    passwordCheck.answered = true;
    passwordCheck.problem = message.problem;
    delete form.dataset.checking;
    showPasswordState();
    updateButtons();
  }

  // While the password is hidden, its note shows nothing of it: only that
  // it is not ASCII and its length in UTF-8 bytes. The bytes themselves
  // appear once Show is pressed.
  function showPasswordState() {
    const text = passwordInput.value;
    const hidden = passwordInput.type === 'password';
    let note = '';
    if (/[^\x00-\x7f]/.test(text)) {
      const bytes = passwordBytes();
      note = `Not ASCII: taken as UTF-8, ${counted(bytes.length, 'byte', 'bytes')}` +
             (hidden ? '.' : `: ${hex(bytes)}`);
      bytes.fill(0);
    }
    const problem = passwordCheck.answered && passwordCheck.problem ?
      sentence(passwordCheck.problem) : null;
    showFieldState(passwordInput, problem, note);
  }

  // --- What the page is doing --------------------------------------------

  let worker = null;
  let engineReady = false;
  let running = false;
  let request = null;
  let focusDeriveWhenUsable = false;
  let reportInputs = null;

  // The inputs of a run: a report is current while the inputs are the
  // same. The password is kept as the field's own text, not as a copy made
  // for comparing.
  function inputsOfRun(inputs) {
    const {password, salt, work} = inputs;
    return {password, salt: salt.bytes ? salt.text : null, mode: work.mode, value: work.value};
  }

  const sameInputs = (a, b) => a !== null && b !== null &&
      Object.keys(a).every((name) => a[name] === b[name]);

  function checkAll() {
    const salt = checkSalt();
    const work = checkWork();
    return {password: passwordInput.value, salt, work};
  }

  function fieldsChanged() {
    const inputs = checkAll();
    askPasswordCheck(inputs);
    showPasswordState();
    markReport(inputsOfRun(inputs));
    updateButtons();
  }

  function allValid() {
    return passwordCheck.answered && !passwordCheck.problem &&
           saltInput.getAttribute('aria-invalid') === 'false' &&
           !Object.values(workFields).some((f) => !f.input.disabled &&
                                                  f.input.getAttribute('aria-invalid') === 'true');
  }

  function updateButtons() {
    deriveButton.disabled = !engineReady || running || !allValid();
    cancelButton.disabled = !running;
    // After Cancel, focus waits for Derive to be usable again (a fresh
    // engine), unless the user has moved it elsewhere meanwhile.
    if (focusDeriveWhenUsable && !deriveButton.disabled) {
      focusDeriveWhenUsable = false;
      const at = document.activeElement;
      if (!at || at === document.body || at === cancelButton) deriveButton.focus();
    }
  }

  // A report stays visible once the inputs change, but is marked as being
  // for the earlier ones, and cannot be copied as if it were current. The
  // note describes the report only while it applies (a screen reader reads
  // a description even from a hidden element).
  function markReport(inputs) {
    if (reportInputs === null) return;
    showReportCurrent(sameInputs(inputs, reportInputs));
  }

  function showReportCurrent(current) {
    $('result').classList.toggle('stale', !current);
    $('report-note').hidden = current;
    if (current) $('report').removeAttribute('aria-describedby');
    else $('report').setAttribute('aria-describedby', 'report-note');
    $('copy').disabled = !current;
    if (!current) $('copy-note').textContent = '';
  }

  form.addEventListener('input', fieldsChanged);
  form.addEventListener('change', fieldsChanged);

  // One stable label; the pressed state says whether the password shows.
  showButton.addEventListener('click', () => {
    const show = passwordInput.type === 'password';
    passwordInput.type = show ? 'text' : 'password';
    showButton.setAttribute('aria-pressed', String(show));
    showPasswordState();
    showReport();
  });

  // --- Progress ------------------------------------------------------------

  let lastAnnouncedAt = 0;

  // The progress line changes after every run; the status that a screen
  // reader speaks changes only at the start, every few seconds and at the end.
  function announce(text) {
    $('progress-status').textContent = text;
    lastAnnouncedAt = performance.now();
  }

  function showProgress(runs, elapsedMs) {
    if (request.iterations) {
      progressBar.value = runs / request.iterations;
      progressText.textContent = `Run ${grouped(runs)} of ${grouped(request.iterations)}.`;
    } else {
      progressBar.value = Math.min(elapsedMs / (request.seconds * 1000), 1);
      progressText.textContent = `${(elapsedMs / 1000).toFixed(1)} of ` +
        `${counted(request.seconds, 'second', 'seconds')}, ${counted(runs, 'run', 'runs')}.`;
    }
    if (performance.now() - lastAnnouncedAt >= AnnounceEveryMs) announce(progressText.textContent);
  }

  // --- The worker --------------------------------------------------------

  // The first worker times both engines and keeps the faster; a worker
  // started after Cancel loads that one straight away, so the page is
  // usable again after one engine's start instead of both engines' timing.
  let chosenEngine = 'auto';

  function startWorker() {
    engineReady = false;
    // A new worker has answered nothing; the old one never will.
    passwordCheck.request = null;
    passwordCheck.answered = false;
    delete form.dataset.checking;
    const url = URL.createObjectURL(new Blob([VardhashWorkerSource], {type: 'text/javascript'}));
    worker = new Worker(url);
    URL.revokeObjectURL(url);
    worker.onmessage = (event) => handle(event.data);
    worker.onerror = (event) => fail(event.message || 'the worker failed');
    worker.postMessage({type: 'load', engine: chosenEngine});
  }

  // The engine, and what the choice measured: a run's ROMix, at its least.
  function engineText(message) {
    const names = {simd: 'WebAssembly SIMD', portable: 'portable WebAssembly'};
    const {simd, portable} = message.times;
    let text = `Engine: ${names[message.engine] || message.engine}, self-test passed.`;
    if (simd !== null && portable !== null) {
      const ms = (t) => `${Math.round(t)} ms`;
      text += ` Timed at ${ms(simd)} a run with SIMD and ${ms(portable)} portable.`;
    } else if (!message.simd) {
      text += ' This browser has no WebAssembly SIMD.';
    }
    return text;
  }

  function handle(message) {
    if (message.type === 'ready') {
      engineReady = true;
      // The footer keeps the first worker's account of the choice.
      if (chosenEngine === 'auto') {
        chosenEngine = message.engine;
        $('engine-note').textContent = engineText(message);
      }
      // The first engine of the page marks the start-up's end (the page's
      // milliseconds since navigation); a worker started after Cancel
      // leaves the progress line saying so.
      if (!document.documentElement.dataset.ready) {
        document.documentElement.dataset.ready = String(Math.round(performance.now()));
        progressText.textContent = 'Ready.';
      }
      fieldsChanged();
    } else if (message.type === 'checked') {
      passwordChecked(message);
    } else if (message.type === 'progress') {
      if (running) showProgress(message.runs, message.elapsedMs);
    } else if (message.type === 'result') {
      if (running) showResult(message.result);
    } else if (message.type === 'error') {
      fail(message.message);
    }
  }

  // The report as the page shows it: its password line masked while the
  // password field is hidden, whole once it is shown. The report's second
  // line is the password's ("  Password: ", then the password, or <null>
  // for none), and a password from the field holds no line break. Copy
  // takes the report as the program wrote it.
  const PasswordLabel = '  Password: ';
  function showReport() {
    const report = $('report');
    const text = report.dataset.report;
    if (text === undefined) return;
    const lines = text.split('\r\n');
    const password = lines[1].slice(PasswordLabel.length);
    if (passwordInput.type === 'password' && password !== '<null>')
      lines[1] = PasswordLabel + '•'.repeat(Array.from(password).length);
    report.textContent = lines.join('\n');
  }

  function showResult(result) {
    running = false;
    const report = $('report');
    report.dataset.report = result.report;
    showReport();
    reportInputs = request.inputs;
    showReportCurrent(true);
    $('copy-note').textContent = '';
    $('result').hidden = false;
    progressBar.value = 1;
    progressText.textContent = `Done: ${counted(result.iterations, 'run', 'runs')}.`;
    announce(progressText.textContent);
    updateButtons();
    report.focus();
  }

  function fail(text) {
    running = false;
    progressText.textContent = `Error: ${text}`;
    announce(progressText.textContent);
    updateButtons();
  }

  form.addEventListener('submit', (event) => {
    event.preventDefault();
    const inputs = checkAll();
    if (!engineReady || running || !allValid()) return;
    const {salt, work} = inputs;
    request = {
      iterations: work.mode === 'iterations' ? work.value : undefined,
      seconds: work.mode === 'seconds' ? work.value : undefined,
      inputs: inputsOfRun(inputs),
    };
    running = true;
    $('result').hidden = true;
    reportInputs = null;
    progressBar.value = 0;
    progressText.textContent = 'Running…';
    announce(progressText.textContent);
    updateButtons();
    cancelButton.focus();
    const password = passwordBytes();
    worker.postMessage({type: 'derive', password, salt: salt.bytes,
                        iterations: request.iterations, seconds: request.seconds});
    password.fill(0);
  });

  function cancel() {
    if (!running) return;
    worker.terminate();
    running = false;
    progressBar.value = 0;
    progressText.textContent = 'Cancelled.';
    announce(progressText.textContent);
    focusDeriveWhenUsable = true;
    startWorker();
    updateButtons();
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

  startWorker();
  fieldsChanged();
})();
