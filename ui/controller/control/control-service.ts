import {
  control,
  onControlRequest,
  type ControlReply,
  type ControlRequest,
  type ControlStatus,
} from '../../host/control';
import { HostError } from '../../host/host-error';
import { TABLES } from '../../i18n/tables';
import { Translator } from '../../i18n/translator';
import { failureText, startFailureReason } from '../caffeinate/awake-failure';
import { AWAKE_ERROR } from '../../shared/awake-status';
import type { CaffeinateService } from '../caffeinate/caffeinate-service';
import { reaction, reactive, untracked, type ReadonlyReactive } from '../reactive';
import { SerialQueue } from '../../shared/serial-queue';
import { controlStatus, sameStatus } from './control-status';
import { parseControlRequest, requestId } from './control-request';

export const APPS_WATCHED_MESSAGE =
  'Kelo keeps the computer awake for watched applications; stop watching them first';

export interface ControlServiceDependencies {
  readonly settings: {
    readonly ready: Promise<void>;
    readonly value: ReadonlyReactive<{ readonly keepDisplayOn: boolean }>;
  };
  readonly caffeinate: CaffeinateService;
  readonly appWatcher: {
    readonly isWatching: ReadonlyReactive<boolean>;
    readonly count: ReadonlyReactive<number>;
  };
}

/**
 * Answers the requests the host relays from D-Bus and the command line, through the awake state
 * controller like the menu's commands, and keeps the host's copy of the state current: once the
 * settings and the first status are in, then on every change.
 */
export class ControlService {
  /** Settles once the host has been sent the first status. */
  readonly ready: Promise<void>;
  private markReady!: () => void;
  private readonly settingsRead = reactive(false);
  private lastSent: ControlStatus | null = null;
  // One request at a time: a stop cannot overtake the start before it.
  private readonly requests = new SerialQueue();
  // Failure reasons go to D-Bus callers in English, whatever the menu's language.
  private readonly english = new Translator();
  private readonly teardown: Array<() => void> = [];
  private disposed = false;

  constructor(private readonly deps: ControlServiceDependencies) {
    this.english.register('en', TABLES.en);
    this.ready = new Promise((resolve) => (this.markReady = resolve));
    void deps.settings.ready.then(() => {
      this.settingsRead.value = true;
    });
    let statusLoaded = false;
    this.teardown.push(
      onControlRequest((request) => this.onRequest(request)),
      reaction(() => {
        if (!this.settingsRead.value) return;
        const { caffeinate, appWatcher, settings } = this.deps;
        if (!statusLoaded) {
          if (caffeinate.status.isLoading.value) return;
          statusLoaded = true;
        }
        const status = controlStatus(
          caffeinate.status.value,
          caffeinate.display.value,
          appWatcher.count.value,
          settings.value.value.keepDisplayOn,
        );
        untracked(() => this.publish(status));
      }),
    );
  }

  dispose(): void {
    this.disposed = true;
    for (const end of this.teardown.splice(0)) end();
  }

  private publish(status: ControlStatus): void {
    if (this.lastSent && sameStatus(this.lastSent, status)) return;
    this.lastSent = status;
    control.status(status).then(
      () => this.markReady(),
      (error: unknown) => {
        console.error(`Failed to report the state to the host: ${failureText(error)}`);
        // Sent again with the next change.
        if (this.lastSent === status) this.lastSent = null;
      },
    );
  }

  private onRequest(raw: unknown): void {
    const id = requestId(raw);
    const request = parseControlRequest(raw);
    if (typeof request === 'string') {
      console.error(`Ignored a control request: ${request}`);
      if (id !== null) this.reply({ id, ok: false, error: 'startFailed', message: request });
      return;
    }
    void this.requests.run(async () => {
      await this.ready;
      if (this.disposed) return;
      this.reply(await this.answer(request));
    });
  }

  private async answer(request: ControlRequest): Promise<ControlReply> {
    const { id } = request;
    const { caffeinate, appWatcher } = this.deps;
    // Watched applications decide the state, as they do for the menu's commands.
    if (appWatcher.isWatching.peek())
      return { id, ok: false, error: 'appsWatched', message: APPS_WATCHED_MESSAGE };
    try {
      if (request.action === 'start') {
        await caffeinate.start(
          request.display === undefined
            ? { timeout: request.seconds }
            : { timeout: request.seconds, keepDisplayOn: request.display },
        );
      } else if (caffeinate.running.peek()) {
        await caffeinate.stop();
      }
      return { id, ok: true };
    } catch (error) {
      // A run that had already ended is what a stop asks for.
      if (
        request.action === 'stop' &&
        error instanceof HostError &&
        error.code === AWAKE_ERROR.notRunning
      ) {
        caffeinate.status.reload();
        return { id, ok: true };
      }
      const reason = startFailureReason(error);
      const text = this.english.translate(reason.key, reason.params);
      const message = request.action === 'stop' ? `Kelo could not stop: ${text}` : text;
      return { id, ok: false, error: 'startFailed', message };
    }
  }

  private reply(reply: ControlReply): void {
    control
      .reply(reply)
      .catch((error: unknown) =>
        console.error(`Failed to answer a control request: ${failureText(error)}`),
      );
  }
}
