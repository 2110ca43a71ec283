/** The keys of one press as the shortcut page reads them. */
export interface PressedKeys {
  readonly code: string;
  readonly ctrlKey: boolean;
  readonly altKey: boolean;
  readonly shiftKey: boolean;
  readonly metaKey: boolean;
}

/**
 * What a press makes of the shortcut: a usable combination, one that needs a modifier, only
 * modifiers so far (shown as they are held), or a key no shortcut can use.
 */
export type Capture =
  | { readonly kind: 'chord'; readonly sequence: string }
  | { readonly kind: 'needsModifier'; readonly sequence: string }
  | { readonly kind: 'modifiers'; readonly sequence: string }
  | { readonly kind: 'notAKey' };

const MODIFIER_CODES = new Set([
  'ControlLeft',
  'ControlRight',
  'AltLeft',
  'AltRight',
  'ShiftLeft',
  'ShiftRight',
  'MetaLeft',
  'MetaRight',
  'OSLeft',
  'OSRight',
  'AltGraph',
]);

// Keys by their place on the keyboard, named as Qt's portable text names them.
const NAMED_CODES: Readonly<Record<string, string>> = {
  Space: 'Space',
  Tab: 'Tab',
  Backspace: 'Backspace',
  Enter: 'Return',
  NumpadEnter: 'Enter',
  Insert: 'Ins',
  Delete: 'Del',
  Home: 'Home',
  End: 'End',
  PageUp: 'PgUp',
  PageDown: 'PgDown',
  ArrowLeft: 'Left',
  ArrowUp: 'Up',
  ArrowRight: 'Right',
  ArrowDown: 'Down',
  PrintScreen: 'Print',
  Pause: 'Pause',
  ScrollLock: 'ScrollLock',
  Comma: ',',
  Period: '.',
  Slash: '/',
  Semicolon: ';',
  Quote: "'",
  BracketLeft: '[',
  BracketRight: ']',
  Backslash: '\\',
  Minus: '-',
  Equal: '=',
  Backquote: '`',
};

/** The key's portable name from its place on the keyboard, or null for one no shortcut takes. */
export function keyName(code: string): string | null {
  const letter = /^Key([A-Z])$/.exec(code);
  if (letter) return letter[1] ?? null;
  const digit = /^Digit([0-9])$/.exec(code);
  if (digit) return digit[1] ?? null;
  const functionKey = /^F([1-9][0-9]?)$/.exec(code);
  if (functionKey && Number(functionKey[1]) <= 35) return code;
  return NAMED_CODES[code] ?? null;
}

export function isFunctionKey(key: string): boolean {
  return /^F([1-9][0-9]?)$/.test(key) && Number(key.slice(1)) <= 35;
}

/** The modifiers held, in Qt's order, each followed by "+". */
function modifierText(keys: PressedKeys): string {
  return (
    (keys.ctrlKey ? 'Ctrl+' : '') +
    (keys.altKey ? 'Alt+' : '') +
    (keys.shiftKey ? 'Shift+' : '') +
    (keys.metaKey ? 'Meta+' : '')
  );
}

/**
 * One press as a shortcut. A key needs Ctrl, Alt or Super with it, or it would be taken from
 * typing; function keys may stand alone. Shift alone is not enough.
 */
export function captureKeys(keys: PressedKeys): Capture {
  const modifiers = modifierText(keys);
  if (MODIFIER_CODES.has(keys.code)) return { kind: 'modifiers', sequence: modifiers };
  const key = keyName(keys.code);
  if (key === null) return { kind: 'notAKey' };
  const sequence = modifiers + key;
  const commanding = keys.ctrlKey || keys.altKey || keys.metaKey;
  return commanding || isFunctionKey(key)
    ? { kind: 'chord', sequence }
    : { kind: 'needsModifier', sequence };
}
