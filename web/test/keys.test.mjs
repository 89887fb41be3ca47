// The page's keys as the BIOS codes the demo reads, as the window gives them.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { test } from 'node:test';

const { codesForKey } = createRequire(import.meta.url)('../keys.js');

test('keys give their character, control or scan codes; the browser keeps the rest', () => {
  const cases = [
    [{ key: 'q' }, [113]],
    [{ key: 'Q' }, [81]],
    [{ key: ' ' }, [32]],
    [{ key: '~' }, [126]],
    [{ key: 'Escape' }, [27]],
    [{ key: 'Enter' }, [13]],
    [{ key: 'Backspace' }, [8]],
    [{ key: 'Tab' }, [9]],
    [{ key: 'ArrowUp' }, [0, 0x48]],
    [{ key: 'ArrowDown' }, [0, 0x50]],
    [{ key: 'ArrowLeft' }, [0, 0x4b]],
    [{ key: 'ArrowRight' }, [0, 0x4d]],
    [{ key: 'Home' }, [0, 0x47]],
    [{ key: 'End' }, [0, 0x4f]],
    [{ key: 'PageUp' }, [0, 0x49]],
    [{ key: 'PageDown' }, [0, 0x51]],
    [{ key: 'Insert' }, [0, 0x52]],
    [{ key: 'Delete' }, [0, 0x53]],
    [{ key: 'F1' }, [0, 0x3b]],
    [{ key: 'F10' }, [0, 0x44]],
    // The browser's own: fullscreen, developer tools, shortcuts, keys without a code.
    [{ key: 'F11' }, null],
    [{ key: 'F12' }, null],
    [{ key: 'r', ctrlKey: true }, null],
    [{ key: 'q', metaKey: true }, null],
    [{ key: 'm', altKey: true }, null],
    [{ key: 'Shift' }, null],
    [{ key: 'Dead' }, null],
    [{ key: 'é' }, null],
  ];
  for (const [event, codes] of cases) assert.deepEqual(codesForKey(event), codes, JSON.stringify(event));
});
