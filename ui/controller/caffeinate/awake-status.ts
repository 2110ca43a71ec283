/** The awake state as the host reports it, plus `error`, which only the UI's fallback fills. */
export interface AwakeStatus {
  readonly running: boolean;
  readonly pid: number | null;
  /** Length of a timed run in seconds; null or 0 means no limit. */
  readonly duration: number | null;
  /** When the run began, as RFC 2822 text with a numeric zone offset. */
  readonly starttime: string | null;
  readonly error: string | null;
}

/** The rejections of the awake commands, exactly as the host sends them. */
export type AwakeError =
  | 'AlreadyRunning'
  | 'NotRunning'
  | { AssertionCreationFailed: { code: number } }
  | { AssertionReleaseFailed: { id: number; code: number } };

/** A fresh record on each call: every stored record counts as a change of the status. */
export function idleStatus(error: string | null = null): AwakeStatus {
  return { running: false, pid: null, duration: null, starttime: null, error };
}

/** The UI's copy of a record that the host answered. */
export function fromHost(answer: Omit<AwakeStatus, 'error'>): AwakeStatus {
  return {
    running: answer.running,
    pid: answer.pid,
    duration: answer.duration,
    starttime: answer.starttime,
    error: null,
  };
}

/** The message of a failure, or its text form when it carries none. */
export function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  if (
    typeof error === 'object' &&
    error !== null &&
    typeof (error as { message?: unknown }).message === 'string'
  ) {
    return (error as { message: string }).message;
  }
  try {
    return JSON.stringify(error) ?? String(error);
  } catch {
    return String(error);
  }
}
