import { describe, expect, it } from 'vitest';
import { captureKeys, type PressedKeys } from '../../../ui/pages/shortcut/key-capture';

const press = (code: string, held: Partial<PressedKeys> = {}): PressedKeys => ({
  code,
  ctrlKey: false,
  altKey: false,
  shiftKey: false,
  metaKey: false,
  ...held,
});

describe('a press on the shortcut page', () => {
  it.each([
    // By the key's place, so Shift and the layout do not change its name.
    [press('KeyK', { ctrlKey: true, altKey: true }), { kind: 'chord', sequence: 'Ctrl+Alt+K' }],
    [
      press('Digit1', { ctrlKey: true, shiftKey: true }),
      { kind: 'chord', sequence: 'Ctrl+Shift+1' },
    ],
    [press('Slash', { metaKey: true }), { kind: 'chord', sequence: 'Meta+/' }],
    [press('NumpadEnter', { altKey: true }), { kind: 'chord', sequence: 'Alt+Enter' }],
    [press('Enter', { altKey: true }), { kind: 'chord', sequence: 'Alt+Return' }],
    [
      press('ArrowUp', { ctrlKey: true, metaKey: true }),
      { kind: 'chord', sequence: 'Ctrl+Meta+Up' },
    ],
    [press('F1'), { kind: 'chord', sequence: 'F1' }],
    [press('F24', { shiftKey: true }), { kind: 'chord', sequence: 'Shift+F24' }],
    [press('KeyA'), { kind: 'needsModifier', sequence: 'A' }],
    [press('Space', { shiftKey: true }), { kind: 'needsModifier', sequence: 'Shift+Space' }],
    [press('ControlLeft', { ctrlKey: true }), { kind: 'modifiers', sequence: 'Ctrl+' }],
    [
      press('AltRight', { ctrlKey: true, altKey: true }),
      { kind: 'modifiers', sequence: 'Ctrl+Alt+' },
    ],
    [press('OSLeft', { metaKey: true }), { kind: 'modifiers', sequence: 'Meta+' }],
    // Keys no portable text names: media keys, the numeric keypad's digits, unknown codes.
    [press('AudioVolumeUp', { ctrlKey: true }), { kind: 'notAKey' }],
    [press('Numpad5', { ctrlKey: true }), { kind: 'notAKey' }],
    [press('F36', { ctrlKey: true }), { kind: 'notAKey' }],
    [press('', { ctrlKey: true }), { kind: 'notAKey' }],
  ])('%j is %j', (keys, capture) => {
    expect(captureKeys(keys)).toEqual(capture);
  });
});
