import type { AwakeRecord } from '../host/awake';
import { parseRfc2822 } from './rfc2822';

/** The awake state as the host reports it, plus `error`, which only the UI's fallback fills. */
export interface AwakeStatus extends AwakeRecord {
  readonly error: string | null;
}

/** The codes (HostError.code) with which the host refuses the awake commands. */
export const AWAKE_ERROR = {
  alreadyRunning: 'AlreadyRunning',
  notRunning: 'NotRunning',
  /** detail: `{ code }`, the power backend's return code. */
  creationFailed: 'AssertionCreationFailed',
  /** detail: `{ id, code }`, the assertion and the power backend's return code. */
  releaseFailed: 'AssertionReleaseFailed',
} as const;

/** A fresh record on each call: every stored record counts as a change of the status. */
export function idleStatus(error: string | null = null): AwakeStatus {
  return { running: false, pid: null, duration: null, starttime: null, error };
}

/** The UI's copy of a record that the host answered. */
export function fromHost(answer: AwakeRecord): AwakeStatus {
  return {
    running: answer.running,
    pid: answer.pid,
    duration: answer.duration,
    starttime: answer.starttime,
    error: null,
  };
}

/** Whole seconds a timed run has left at `now` (0 or less when over); null for a run without end. */
export function secondsLeft(record: AwakeStatus, now: number): number | null {
  const { duration, starttime } = record;
  if (duration === null || !(duration > 0) || starttime === null) return null;
  const start = parseRfc2822(starttime);
  if (Number.isNaN(start)) return null;
  return duration - Math.trunc((now - start) / 1000);
}
