// Functions the browser tests run inside the page (page.evaluate sends
// their source), shared by page_test.js and worker_test.js.
'use strict';

// Sets fields as a user would change them: a value and its input event,
// or a click on a mode's radio button.
function setFields(change) {
  for (const [name, value] of Object.entries(change)) {
    if (name === 'mode') {
      document.getElementById(`mode-${value}`).click();
    } else {
      const input = document.getElementById(name);
      input.value = value;
      input.dispatchEvent(new Event('input', {bubbles: true}));
    }
  }
}

module.exports = {setFields};
