import { HostError, errorMessage } from '../../host/host-error';
import type { Params } from '../../i18n/placeholders';
import { AWAKE_ERROR } from '../../shared/awake-status';

/** Why something failed, as a translation key and its parameters. */
export interface FailureReason {
  readonly key: string;
  readonly params?: Params;
}

// The IOKit return codes (as unsigned numbers) that the host's power backends report.
const IO_RETURN = {
  notPrivileged: 0xe00002c1,
  unsupported: 0xe00002c7,
  timeout: 0xe00002d6,
  notPermitted: 0xe00002e2,
} as const;

// Texts taken over from an unknown failure stay short enough for a notification.
const MAX_DETAIL_LENGTH = 200;

/** The return code (and assertion id) of a host refusal with the given awake code. */
function assertionFailure(error: unknown, kind: string): { code: number; id?: number } | undefined {
  if (!(error instanceof HostError) || error.code !== kind) return undefined;
  const { code, id } = error.detail;
  if (typeof code !== 'number') return undefined;
  return typeof id === 'number' ? { code, id } : { code };
}

/** A return code as the 8 hex digits it is known by, for example 0xe00002c7. */
function hexCode(code: number): string {
  return `0x${(code >>> 0).toString(16).padStart(8, '0')}`;
}

/** Why a start of the awake state failed, in words for the person. */
export function startFailureReason(error: unknown): FailureReason {
  const code = error instanceof HostError ? error.code : undefined;
  if (code === AWAKE_ERROR.alreadyRunning) return { key: 'notice.reason.alreadyRunning' };
  if (code === AWAKE_ERROR.notRunning) return { key: 'notice.reason.notRunning' };
  const created = assertionFailure(error, AWAKE_ERROR.creationFailed);
  if (created) {
    switch (created.code >>> 0) {
      case IO_RETURN.unsupported:
        return { key: 'notice.reason.unsupported' };
      case IO_RETURN.notPermitted:
      case IO_RETURN.notPrivileged:
        return { key: 'notice.reason.notPermitted' };
      case IO_RETURN.timeout:
        return { key: 'notice.reason.timeout' };
      default:
        return { key: 'notice.reason.serviceError', params: { value: hexCode(created.code) } };
    }
  }
  const released = assertionFailure(error, AWAKE_ERROR.releaseFailed);
  if (released)
    return { key: 'notice.reason.releaseFailed', params: { value: hexCode(released.code) } };
  const text = failureText(error);
  const short =
    text.length > MAX_DETAIL_LENGTH ? `${text.slice(0, MAX_DETAIL_LENGTH - 3)}...` : text;
  return { key: 'notice.reason.unexpected', params: { value: short } };
}

/** A failure as one line for the console, with the host's codes in hex; never "[object Object]". */
export function failureText(error: unknown): string {
  const created = assertionFailure(error, AWAKE_ERROR.creationFailed);
  if (created) return `AssertionCreationFailed (code ${hexCode(created.code)})`;
  const released = assertionFailure(error, AWAKE_ERROR.releaseFailed);
  if (released)
    return `AssertionReleaseFailed (assertion ${released.id ?? '?'}, code ${hexCode(released.code)})`;
  return errorMessage(error);
}
