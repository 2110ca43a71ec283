import { invoke } from './host';

/** The system's preferred language as a BCP 47 tag (for example "de-DE"), or null. */
export function locale(): Promise<string | null> {
  return invoke<string | null>('os.locale');
}
