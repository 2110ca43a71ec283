/** The code of a refusal the host gave as plain text rather than as a code. */
export const FAILED = 'Failed';
/** The code of a call that got no answer: the bridge to the host is missing or broken. */
export const UNREACHABLE = 'Unreachable';

// The host names its error kinds in one word, e.g. "NotRunning" or {"AssertionCreationFailed": {…}}.
const CODE_WORD = /^[A-Z][A-Za-z]*$/;

/**
 * Every rejection of a host call. `code` names the kind of failure (the host's own kind such as
 * "AlreadyRunning" or "AssertionCreationFailed", else FAILED or UNREACHABLE); `detail` holds the
 * host's data for that kind, e.g. the return code `{ code, id }` of an assertion failure.
 * `message` is the host's text, or the host's value as JSON when it sent no text.
 */
export class HostError extends Error {
  override readonly name = 'HostError';

  constructor(
    readonly code: string,
    message: string,
    readonly detail: Readonly<Record<string, unknown>> = {},
    options?: ErrorOptions,
  ) {
    super(message, options);
  }

  /** The error for the value of a refusing envelope, in each form the host sends. */
  static fromRejection(value: unknown): HostError {
    if (typeof value === 'string')
      return new HostError(CODE_WORD.test(value) ? value : FAILED, value);
    if (isRecord(value)) {
      const keys = Object.keys(value);
      const kind = keys[0];
      const inner = kind === undefined ? undefined : value[kind];
      if (keys.length === 1 && kind !== undefined && CODE_WORD.test(kind) && isRecord(inner))
        return new HostError(kind, jsonText(value), inner);
    }
    return new HostError(FAILED, jsonText(value));
  }

  /** The error for a call whose transport failed before the host could answer. */
  static unreachable(cause: unknown): HostError {
    return new HostError(UNREACHABLE, errorMessage(cause), {}, { cause });
  }
}

/** The message of any failure, or its text form when it is no Error. */
export function errorMessage(error: unknown): string {
  return error instanceof Error ? error.message : jsonText(error);
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function jsonText(value: unknown): string {
  if (typeof value === 'string') return value;
  try {
    return JSON.stringify(value) ?? String(value);
  } catch {
    return String(value);
  }
}
