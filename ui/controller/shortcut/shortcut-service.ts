import { onShortcutPressed, onShortcutStatus, shortcut } from '../../host/shortcut';
import type { Settings } from '../../shared/settings';
import {
  NO_SHORTCUT,
  validShortcutStatus,
  type ShortcutStatus,
} from '../../shared/shortcut-status';
import { failureText } from '../caffeinate/awake-failure';
import { derived, reaction, reactive, untracked, type ReadonlyReactive } from '../reactive';
import { toggleRun, type ToggleSources } from '../tray/toggle-run';

export interface ShortcutDependencies extends ToggleSources {
  readonly settings: {
    readonly value: ReadonlyReactive<Settings>;
    readonly loaded: ReadonlyReactive<boolean>;
    update(changes: Partial<Settings>): void;
  };
}

/**
 * The global shortcut: registers the keys the settings name once they are read, follows what
 * became of them, and toggles Kelo as the Start/Stop row does when they are pressed. A shortcut
 * that cannot be registered stays in the settings; saving it again tries again.
 */
export class ShortcutService {
  private readonly current = reactive<ShortcutStatus>(NO_SHORTCUT);
  readonly status: ReadonlyReactive<ShortcutStatus> = derived(() => this.current.value);
  // The host counts every change up: a report older than the last one taken is late.
  private revision = -1;
  private readonly teardown: Array<() => void> = [];
  private disposed = false;

  constructor(private readonly deps: ShortcutDependencies) {
    const wanted = derived(() =>
      deps.settings.loaded.value ? deps.settings.value.value.toggleShortcut : null,
    );
    this.teardown.push(
      onShortcutStatus((report) => this.accept(report)),
      onShortcutPressed(() => {
        toggleRun(this.deps).catch((error: unknown) =>
          console.error(`Failed to toggle Kelo from the shortcut: ${failureText(error)}`),
        );
      }),
      reaction(() => {
        const sequence = wanted.value;
        if (sequence !== null) untracked(() => this.register(sequence));
      }),
    );
  }

  /** Keeps `sequence` ("" for none); the same keys again are registered again. */
  save(sequence: string): void {
    if (sequence === this.deps.settings.value.peek().toggleShortcut) this.register(sequence);
    else this.deps.settings.update({ toggleShortcut: sequence });
  }

  dispose(): void {
    this.disposed = true;
    for (const end of this.teardown.splice(0).reverse()) end();
  }

  private register(sequence: string): void {
    this.current.value = {
      sequence,
      state: sequence === '' ? 'none' : 'pending',
      reason: '',
    };
    shortcut.set(sequence).then(
      (report) => this.accept(report),
      (error: unknown) => {
        console.error(`Failed to register the shortcut: ${failureText(error)}`);
        if (sequence !== '' && this.current.peek().sequence === sequence)
          this.current.value = { sequence, state: 'unavailable', reason: 'refused' };
      },
    );
  }

  private accept(report: unknown): void {
    if (this.disposed) return;
    const status = validShortcutStatus(report);
    const revision = (report as { revision?: unknown } | null)?.revision;
    if (!status || typeof revision !== 'number') {
      console.error('Ignored a shortcut report of an unknown shape:', report);
      return;
    }
    if (revision <= this.revision) return;
    this.revision = revision;
    if (status.state === 'unavailable')
      console.error(`The shortcut ${status.sequence} cannot be used (${status.reason})`);
    this.current.value = status;
  }
}
