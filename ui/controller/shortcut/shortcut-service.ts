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
 * that cannot be registered stays in the settings; saving it again tries again. While the
 * shortcut page takes keys, the saved ones are let go so that they reach it, the status unchanged.
 */
export class ShortcutService {
  private readonly current = reactive<ShortcutStatus>(NO_SHORTCUT);
  readonly status: ReadonlyReactive<ShortcutStatus> = derived(() => this.current.value);
  private readonly suspended = reactive(false);
  /** Whether the keys are let go while the shortcut page takes new ones. */
  readonly capturing: ReadonlyReactive<boolean> = derived(() => this.suspended.value);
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

  /**
   * Lets the keys go while the shortcut page takes new ones (true), and takes them again (false).
   * Keys saved or cleared meanwhile end it: they are registered at once.
   */
  capture(capturing: boolean): void {
    if (this.disposed || capturing === this.suspended.peek()) return;
    this.suspended.value = capturing;
    shortcut.suspend(capturing).then(
      (report) => this.accept(report),
      (error: unknown) => {
        console.error(
          `Failed to ${capturing ? 'let the shortcut go' : 'take the shortcut again'}: ${failureText(error)}`,
        );
        if (this.suspended.peek() !== capturing) return;
        if (capturing) this.suspended.value = false;
        // The keys are never left let go: registering them ends any suspension.
        else if (!this.disposed) this.register(this.deps.settings.value.peek().toggleShortcut);
      },
    );
  }

  dispose(): void {
    this.disposed = true;
    for (const end of this.teardown.splice(0).reverse()) end();
  }

  private register(sequence: string): void {
    // The host ends a suspension with the keys it registers.
    this.suspended.value = false;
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
