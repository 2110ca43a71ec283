import type { ControlRequest } from '../../host/control';

const MAX_UINT32 = 0xffffffff;

const isUint32 = (value: unknown): value is number =>
  typeof value === 'number' && Number.isInteger(value) && value >= 0 && value <= MAX_UINT32;

/** The request's id when it carries a usable one, so that even a malformed request is answered. */
export function requestId(request: unknown): number | null {
  if (typeof request !== 'object' || request === null) return null;
  const id = (request as Record<string, unknown>)['id'];
  return isUint32(id) ? id : null;
}

/** The request as the UI acts on it, or a text saying what is wrong with it. */
export function parseControlRequest(request: unknown): ControlRequest | string {
  const id = requestId(request);
  if (id === null) return 'the request has no valid id';
  const fields = request as Record<string, unknown>;
  switch (fields['action']) {
    case 'stop':
      return { id, action: 'stop' };
    case 'start': {
      const { seconds, display } = fields;
      if (!isUint32(seconds)) return 'seconds must be a whole number from 0 to 4294967295';
      if (display !== undefined && typeof display !== 'boolean')
        return 'display must be true or false';
      return display === undefined
        ? { id, action: 'start', seconds }
        : { id, action: 'start', seconds, display };
    }
    default:
      return `unknown action ${JSON.stringify(fields['action'] ?? null)}`;
  }
}
