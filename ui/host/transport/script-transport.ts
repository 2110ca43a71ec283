import type { Envelope, HostTransport } from './host-transport';

/** The resident's bridge, set up as a global by the script engine's host before any script runs. */
export interface ScriptHost {
  /** The callback always comes later, from the event loop, with the envelope as JSON. */
  call(name: string, argsJson: string, callback: (envelopeJson: string) => void): void;
  onEvent(receiver: (name: string, payloadJson: string) => void): void;
}

declare const __keloHost: ScriptHost | undefined;

/** The transport of the controller inside the resident: the engine's global `__keloHost`. */
export class ScriptTransport implements HostTransport {
  private readonly host: ScriptHost;

  constructor(host?: ScriptHost) {
    const found = host ?? (typeof __keloHost === 'undefined' ? undefined : __keloHost);
    if (!found) throw new Error('The native host is not available');
    this.host = found;
  }

  call(name: string, argsJson: string): Promise<Envelope> {
    return new Promise((resolve, reject) => {
      this.host.call(name, argsJson, (envelopeJson) => {
        try {
          resolve(parseEnvelope(envelopeJson));
        } catch (error) {
          reject(error);
        }
      });
    });
  }

  onEvent(receiver: (name: string, payloadJson: string) => void): void {
    this.host.onEvent(receiver);
  }
}

function parseEnvelope(json: string): Envelope {
  const envelope = JSON.parse(json) as unknown;
  if (typeof envelope !== 'object' || envelope === null || !('ok' in envelope))
    throw new Error('The native host answered without an envelope');
  const { ok, value } = envelope as { ok: unknown; value?: unknown };
  if (typeof ok !== 'boolean') throw new Error('The native host answered without an envelope');
  return { ok, value: value ?? null };
}
