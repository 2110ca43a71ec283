import { effect } from '@preact/signals-core';
import type { Unlisten } from '../../host/events';
import { onPopoverCommand, onPopoverHidden, popover } from '../../host/popover';
import type { AwakeStatus } from '../../shared/awake-status';
import type { ReadonlyReactive } from '../reactive';
import type { Settings } from '../../shared/settings';
import type { ShortcutStatus } from '../../shared/shortcut-status';
import type { ThemeColors } from '../../shared/theme/theme-colors';
import { isRecord, type ControllerState } from '../../shared/controller-state';
import { parseCommand, rejectionValue, type ParsedCommand } from './popover-commands';

/** What the snapshot is made of, and what the pages' commands act on. */
export interface PageLinkSources {
  readonly caffeinate: {
    readonly status: { readonly value: AwakeStatus };
    readonly running: ReadonlyReactive<boolean>;
    start(options: { readonly timeout?: number }): Promise<AwakeStatus>;
    stop(): Promise<void>;
  };
  readonly appWatcher: {
    readonly apps: ReadonlyReactive<readonly string[]>;
    watch(paths: readonly string[]): void;
  };
  readonly settings: {
    readonly value: ReadonlyReactive<Settings>;
    cleanupUninstalledApps(installedPaths: readonly string[]): void;
  };
  readonly theme: {
    readonly theme: { readonly value: ThemeColors | null };
    readonly dark: ReadonlyReactive<boolean | undefined>;
  };
  readonly locale: {
    readonly locale: ReadonlyReactive<string>;
    readonly answered: ReadonlyReactive<boolean>;
  };
  readonly shortcut: {
    readonly status: ReadonlyReactive<ShortcutStatus>;
    save(sequence: string): void;
    capture(capturing: boolean): void;
  };
}

const UINT32_MAX = 0xffffffff;

/**
 * The controller's side of the popover's pages: keeps the resident told of the state the pages
 * show, and carries out what the pages ask. A burst of changes sends one snapshot; a snapshot
 * equal to the last one sent is not sent again. What a page began while shown ends when the
 * popover leaves the screen, however it left: a shortcut page's capture of the keys.
 */
export class PageLink {
  private pending: ControllerState | undefined;
  private flushQueued = false;
  private lastSent: string | undefined;
  private disposed = false;
  private readonly stopState: () => void;
  private readonly stopCommands: Unlisten;
  private readonly stopHidden: Unlisten;

  constructor(private readonly sources: PageLinkSources) {
    this.stopState = effect(() => {
      this.pending = this.snapshot();
      this.queueFlush();
    });
    this.stopCommands = onPopoverCommand((command) => this.answer(command));
    this.stopHidden = onPopoverHidden(() => sources.shortcut.capture(false));
  }

  dispose(): void {
    this.disposed = true;
    this.stopState();
    this.stopCommands();
    this.stopHidden();
  }

  private snapshot(): ControllerState {
    const { caffeinate, appWatcher, settings, theme, locale, shortcut } = this.sources;
    return {
      caffeinate: { running: caffeinate.running.value, status: caffeinate.status.value },
      watchedApps: appWatcher.apps.value,
      settings: settings.value.value,
      theme: { colors: theme.theme.value, dark: theme.dark.value ?? null },
      shortcut: shortcut.status.value,
      locale: { tag: locale.locale.value, answered: locale.answered.value },
    };
  }

  private queueFlush(): void {
    if (this.flushQueued) return;
    this.flushQueued = true;
    queueMicrotask(() => {
      this.flushQueued = false;
      if (!this.disposed) this.flush();
    });
  }

  private flush(): void {
    const state = this.pending;
    this.pending = undefined;
    if (state === undefined) return;
    const text = JSON.stringify(state);
    if (text === this.lastSent) return;
    this.lastSent = text;
    popover.state(state).catch((error: unknown) => {
      console.error('Failed to hand the popover its state:', error);
      // Whatever comes next goes out, even if it equals this one.
      if (this.lastSent === text) this.lastSent = undefined;
    });
  }

  private answer(command: unknown): void {
    if (!isRecord(command)) {
      console.error('Dropped a popover command that is no object:', command);
      return;
    }
    const id = command['id'];
    if (typeof id !== 'number' || !Number.isInteger(id) || id < 0 || id > UINT32_MAX) {
      console.error('Dropped a popover command without a valid id:', command);
      return;
    }
    let parsed: ParsedCommand;
    try {
      parsed = parseCommand(command['name'], command['args']);
    } catch (error) {
      this.reply(id, false, rejectionValue(error));
      return;
    }
    this.run(parsed).then(
      (value) => this.reply(id, true, value ?? null),
      (error: unknown) => this.reply(id, false, rejectionValue(error)),
    );
  }

  private async run(command: ParsedCommand): Promise<unknown> {
    const { caffeinate, appWatcher, settings, shortcut } = this.sources;
    switch (command.name) {
      case 'start':
        return caffeinate.start(command.args);
      case 'stop':
        return caffeinate.stop();
      case 'watch':
        appWatcher.watch(command.args.paths);
        return null;
      case 'cleanup':
        settings.cleanupUninstalledApps(command.args.paths);
        return null;
      case 'shortcut':
        shortcut.save(command.args.sequence);
        return null;
      case 'shortcutCapture':
        shortcut.capture(command.args.capturing);
        return null;
    }
  }

  private reply(id: number, ok: boolean, value: unknown): void {
    if (this.disposed) return;
    popover
      .reply(id, ok, value)
      .catch((error: unknown) => console.error('Failed to answer the popover:', error));
  }
}
