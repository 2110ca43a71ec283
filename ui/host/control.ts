import { invoke, listen, type Unlisten } from './transport/calls';

/** A request relayed by the host from its D-Bus control interface or the command line. */
export type ControlRequest =
  | {
      readonly id: number;
      readonly action: 'start';
      readonly seconds: number;
      readonly display?: boolean;
    }
  | { readonly id: number; readonly action: 'stop' };

/** Why a request was refused, as the host names it on D-Bus. */
export type ControlError = 'appsWatched' | 'startFailed';

export type ControlReply =
  | { readonly id: number; readonly ok: true }
  | {
      readonly id: number;
      readonly ok: false;
      readonly error: ControlError;
      readonly message: string;
    };

/** What the host answers `GetStatus` with and signals on every change. */
export interface ControlStatus {
  readonly running: boolean;
  /** Unix milliseconds; null when not running. */
  readonly startedAt: number | null;
  /** Whole seconds; null without a limit or when not running. */
  readonly duration: number | null;
  readonly display: boolean;
  readonly watchedApps: number;
  /** Whether the setting keeps the display on, whatever the run does. */
  readonly displaySetting: boolean;
}

/** The commands whose own holds keep the computer awake, apart from the person's run. */
export interface CommandHolds {
  readonly commands: readonly string[];
}

/** The host's end of the control interface. */
export const control = {
  /** Answers a request; the host sends the D-Bus reply then. Unknown ids are ignored. */
  reply: (reply: ControlReply): Promise<null> => invoke<null>('control.reply', { ...reply }),
  /** Tells the host the state it reports; the first one also tells it the UI is ready. */
  status: (status: ControlStatus): Promise<null> => invoke<null>('control.status', { ...status }),
  /** The commands held for now. */
  commands: (): Promise<CommandHolds> => invoke<CommandHolds>('control.commands'),
};

/** Every change of the commands held for: check it before use. */
export function onCommandHolds(handler: (holds: unknown) => void): Unlisten {
  return listen<unknown>('command-holds', handler);
}

/** Every control request, as the host sent it: check it before use. */
export function onControlRequest(handler: (request: unknown) => void): Unlisten {
  return listen<unknown>('control-request', handler);
}
