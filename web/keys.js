// A key pressed on the page as the codes the BIOS keyboard service would give the demo:
// a printable character by its code, Esc, Enter, Backspace and Tab by theirs, and keys
// without a character (the cursor block, F1..F10) as 0 and then their PC scan code.
(function (root) {
  'use strict';

  const named = {
    Escape: [27], Enter: [13], Backspace: [8], Tab: [9],
    Home: [0, 0x47], ArrowUp: [0, 0x48], PageUp: [0, 0x49], ArrowLeft: [0, 0x4b],
    ArrowRight: [0, 0x4d], End: [0, 0x4f], ArrowDown: [0, 0x50], PageDown: [0, 0x51],
    Insert: [0, 0x52], Delete: [0, 0x53],
  };
  for (let n = 1; n <= 10; ++n) named['F' + n] = [0, 0x3a + n];

  // event: what a KeyboardEvent has (key, ctrlKey, altKey, metaKey). Returns the codes,
  // or null for a key the page leaves to the browser (shortcuts, F11, F12, dead keys).
  function codesForKey(event) {
    if (event.ctrlKey || event.altKey || event.metaKey) return null;
    const key = event.key;
    if (Object.prototype.hasOwnProperty.call(named, key)) return named[key].slice();
    if (key.length === 1) {
      const code = key.charCodeAt(0);
      if (code >= 32 && code <= 126) return [code];
    }
    return null;
  }

  const api = { codesForKey };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.lumivoKeys = api;
})(this);
