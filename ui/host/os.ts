import type { Unlisten } from './events';
import { invoke, listen } from './transport/calls';

/** The system's preferred language as a BCP 47 tag (for example "de-DE"), or null. */
export function locale(): Promise<string | null> {
  return invoke<string | null>('os.locale');
}

/** Every change of the system's preferred language. */
export function onLocaleChanged(handler: (tag: string | null) => void): Unlisten {
  return listen<string | null>('locale-changed', handler);
}
