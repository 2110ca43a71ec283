import { invoke } from './transport/calls';

export type JsonValue =
  null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

/** An open key-value store file of the shell, saved 100 ms after the last change and at exit. */
export class Store {
  private constructor(readonly rid: number) {}

  /** Opens `path` (relative to the application data folder) with the given defaults. */
  static async load(path: string, defaults: Record<string, JsonValue>): Promise<Store> {
    const rid = await invoke<number>('store.load', { path, defaults, autoSave: true });
    return new Store(rid);
  }

  entries(): Promise<[string, JsonValue][]> {
    return invoke<[string, JsonValue][]>('store.entries', { rid: this.rid });
  }

  set(key: string, value: JsonValue): Promise<null> {
    return invoke<null>('store.set', { rid: this.rid, key, value });
  }
}
