// The report page's only script: a click on a "Copy" button puts the line's hours and notes on
// the clipboard. The page's policy admits it by its hash (checked by the tests).
export const copyScript = `document.addEventListener('click', function (event) {
  var button = event.target instanceof Element ? event.target.closest('button.copy') : null;
  if (!button) return;
  var text = button.getAttribute('data-hours') + 'h \\u2014 ' + button.getAttribute('data-notes');
  var show = function (label, copied) {
    button.textContent = label;
    button.classList.toggle('copied', copied);
    setTimeout(function () { button.textContent = 'Copy'; button.classList.remove('copied'); }, 1600);
  };
  var refused = function () { show('Press Ctrl+C', false); };
  try {
    navigator.clipboard.writeText(text).then(function () { show('Copied', true); }, refused);
  } catch (error) {
    refused();
  }
});`;

export const copyScriptHash = 'sha256-XhyjgVBnaQmyzYkzC0Y76lJMUSyNuZvvoGiHduendyM=';
