import type { JsonValue } from '../../../ui/host/store';
import { FakeHost, Rejection } from '../fakes/fake-host';
import { AnswerGate } from './answer-gate';

/**
 * The shell's key-value store for one file: opening overlays the defaults with the file's members
 * (a missing or malformed file gives the defaults alone), `set` changes one key. `file` is what
 * `store.json` held at start, `undefined` when there was none.
 */
export class FakeKeyValueStore {
  readonly content = new Map<string, JsonValue>();
  private readonly entriesGate = new AnswerGate();

  constructor(host: FakeHost, file?: Record<string, JsonValue>) {
    host
      .handle('store.load', (args) => {
        const defaults = args['defaults'] as Record<string, JsonValue>;
        for (const [key, value] of Object.entries({ ...defaults, ...file }))
          this.content.set(key, value);
        return 7;
      })
      .handle('store.entries', async (args) => {
        await this.entriesGate.passage;
        if (args['rid'] !== 7) throw new Rejection('unknown store');
        return [...this.content];
      })
      .handle('store.set', (args) => {
        if (args['rid'] !== 7) throw new Rejection('unknown store');
        this.content.set(args['key'] as string, args['value'] as JsonValue);
        return null;
      });
  }

  /** Holds back the answer to listing the entries until the returned function is called. */
  holdEntries(): () => void {
    return this.entriesGate.hold();
  }

  /** The stored entries as one object, as the file would hold them after the next save. */
  snapshot(): Record<string, JsonValue> {
    return Object.fromEntries(this.content);
  }
}
