import { Store, type JsonValue } from '../../host/store';
import {
  derived,
  reaction,
  reactive,
  type Dispose,
  type ReadonlyReactive,
  type Reactive,
} from '../reactive';
import {
  DEFAULT_SETTINGS,
  SETTINGS_KEYS,
  mergeStoredSettings,
  settingsAsJson,
  type Settings,
} from '../../shared/settings';

const STORE_PATH = 'store.json';

/**
 * Holds the settings record for the whole UI, fills it from `store.json` and writes every key
 * back after each replacement. Nothing is written before the stored values are merged in, or the
 * defaults would overwrite them.
 */
export class SettingsStore {
  /** The current record. Replace it as a whole (see `update`), never edit it. */
  readonly value: Reactive<Settings> = reactive(DEFAULT_SETTINGS);
  /** Settles once opening and merging have ended, whether they succeeded or not. */
  readonly ready: Promise<void>;
  private readonly merged = reactive(false);
  /** True once the stored values are in `value`; stays false when the store cannot be read. */
  readonly loaded: ReadonlyReactive<boolean> = derived(() => this.merged.value);
  private storeResource: Store | undefined;
  private stopWriteBack: Dispose | undefined;
  private disposed = false;

  constructor() {
    this.ready = this.open();
  }

  /** Replaces the record with a copy that differs in the given fields. */
  update(changes: Partial<Settings>): void {
    this.value.value = { ...this.value.peek(), ...changes };
  }

  /** Drops watched paths that are not among `installedPaths`; leaves the record alone otherwise. */
  cleanupUninstalledApps(installedPaths: readonly string[]): void {
    const installed = new Set(installedPaths);
    const watched = this.value.peek().appsToWatch;
    const kept = watched.filter((path) => installed.has(path));
    if (kept.length < watched.length) this.update({ appsToWatch: kept });
  }

  dispose(): void {
    this.disposed = true;
    this.stopWriteBack?.();
  }

  private async open(): Promise<void> {
    let store: Store;
    try {
      store = await Store.load(STORE_PATH, settingsAsJson(DEFAULT_SETTINGS));
    } catch (error) {
      console.error('Failed to open store.json:', error);
      return;
    }
    this.storeResource = store;
    let entries: [string, JsonValue][];
    try {
      entries = validEntries(await store.entries());
    } catch (error) {
      // Without the stored values, writing anything would overwrite them with defaults.
      console.error('Failed to read store.json:', error);
      return;
    }
    if (this.disposed) return;
    this.value.value = mergeStoredSettings(entries);
    this.merged.value = true;
    this.stopWriteBack = reaction(() => this.writeBack(this.value.value));
  }

  // All keys every time; the store's save debounce turns a burst into one file write.
  private writeBack(settings: Settings): void {
    const store = this.storeResource;
    if (!store) return;
    const json = settingsAsJson(settings);
    for (const key of SETTINGS_KEYS) {
      store.set(key, json[key] ?? null).catch((error: unknown) => {
        console.error(`Failed to save setting ${key}:`, error);
      });
    }
  }
}

function validEntries(entries: unknown): [string, JsonValue][] {
  if (!Array.isArray(entries)) throw new TypeError('the store did not list its entries');
  return entries.filter(
    (entry): entry is [string, JsonValue] =>
      Array.isArray(entry) && entry.length === 2 && typeof entry[0] === 'string',
  );
}
