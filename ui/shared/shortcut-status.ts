/** What became of the global shortcut the settings ask for. */
export type ShortcutState = 'none' | 'pending' | 'registered' | 'unavailable';

/** Why a shortcut is unavailable; empty unless it is. */
export type ShortcutReason =
  '' | 'taken' | 'refused' | 'notOnKeyboard' | 'unsupported' | 'invalid' | 'removed';

export interface ShortcutStatus {
  /** The keys in portable text ("Ctrl+Alt+K"); empty for none. */
  readonly sequence: string;
  readonly state: ShortcutState;
  readonly reason: ShortcutReason;
  /** The desktop's own text of the keys it bound ("Meta+K"); absent where it does not tell. */
  readonly trigger?: string;
}

export const NO_SHORTCUT: ShortcutStatus = Object.freeze({
  sequence: '',
  state: 'none',
  reason: '',
});

const STATES: readonly string[] = ['none', 'pending', 'registered', 'unavailable'];
const REASONS: readonly string[] = [
  '',
  'taken',
  'refused',
  'notOnKeyboard',
  'unsupported',
  'invalid',
  'removed',
];

/** The status in a host report or a snapshot, or null when it has another shape. */
export function validShortcutStatus(value: unknown): ShortcutStatus | null {
  if (typeof value !== 'object' || value === null) return null;
  const { sequence, state, reason, trigger = '' } = value as Record<string, unknown>;
  if (typeof sequence !== 'string' || typeof state !== 'string' || typeof reason !== 'string')
    return null;
  if (typeof trigger !== 'string') return null;
  if (!STATES.includes(state) || !REASONS.includes(reason)) return null;
  return {
    sequence,
    state: state as ShortcutState,
    reason: reason as ShortcutReason,
    ...(trigger === '' ? {} : { trigger }),
  };
}
