import type { Unlisten } from './events';
import { invoke, listen } from './transport/calls';

/** The awake state as the host answers every awake command. */
export interface AwakeRecord {
  readonly running: boolean;
  readonly pid: number | null;
  /** Length of a timed run in seconds; null or 0 means no limit. */
  readonly duration: number | null;
  /** When the run began, as RFC 2822 text with a numeric zone offset. */
  readonly starttime: string | null;
}

/** The person's run as the host holds it (the caffeinate commands). */
export const awake = {
  /** Starts a run of `duration` seconds (0: no limit); `replace` swaps it for the one going. */
  start: (duration: number, keepDisplayOn: boolean, replace = false): Promise<AwakeRecord> =>
    invoke<AwakeRecord>(
      'start_caffeinate',
      replace ? { duration, keepDisplayOn, replace: true } : { duration, keepDisplayOn },
    ),
  stop: (): Promise<null> => invoke<null>('stop_caffeinate'),
  status: (): Promise<AwakeRecord> => invoke<AwakeRecord>('check_caffeinate_status'),
};

/** Every start and end of a run that the host noticed, whoever caused it. */
export function onAwakeChanged(handler: () => void): Unlisten {
  const stops = [listen('caffeinate-running', handler), listen('caffeinate-stopped', handler)];
  return () => stops.forEach((stop) => stop());
}
