import { expect } from 'vitest';
import { FAILED } from '../../../ui/host/host-error';

/** Matches the HostError that a host refusal with this text (and code) becomes. */
export function hostError(message: string, code: string = FAILED, detail: object = {}): unknown {
  return expect.objectContaining({ name: 'HostError', code, message, detail });
}
