import type { Envelope, HostTransport } from '../../../ui/host/transport/host-transport';

export interface RecordedCall {
  name: string;
  args: Record<string, unknown>;
}

type Handler = (args: Record<string, unknown>) => unknown;

/** Thrown from a handler to make the host refuse the call with `value`, as the real host would. */
export class Rejection extends Error {
  constructor(readonly value: unknown) {
    super('the simulated host refuses the call');
  }
}

/**
 * A simulated host: records every call with its arguments and answers from per-name handlers.
 * A handler may return a value or a promise; throwing a Rejection rejects the call. Calls
 * without a handler reject with "command NAME not found", as the real host does.
 */
export class FakeHost implements HostTransport {
  readonly calls: RecordedCall[] = [];
  private readonly handlers = new Map<string, Handler>();
  private receiver: ((name: string, payloadJson: string) => void) | undefined;

  handle(name: string, handler: Handler): this {
    this.handlers.set(name, handler);
    return this;
  }

  /** Makes the handler of `name` reject the first call whose arguments `when` accepts. */
  refuseOnce(name: string, when: (args: Record<string, unknown>) => boolean, value: unknown): void {
    const handler = this.handlers.get(name);
    let refused = false;
    this.handlers.set(name, (args) => {
      if (!refused && when(args)) {
        refused = true;
        throw new Rejection(value);
      }
      if (!handler) throw new Rejection(`command ${name} not found`);
      return handler(args);
    });
  }

  callsTo(name: string): RecordedCall[] {
    return this.calls.filter((call) => call.name === name);
  }

  emit(event: string, payload: unknown): void {
    this.receiver?.(event, JSON.stringify(payload));
  }

  async call(name: string, argsJson: string): Promise<Envelope> {
    const args = JSON.parse(argsJson) as Record<string, unknown>;
    this.calls.push({ name, args });
    const handler = this.handlers.get(name);
    if (!handler) return { ok: false, value: `command ${name} not found` };
    try {
      const value = await handler(args);
      // Through JSON, as the real bridge does: no shared objects between host and page.
      return { ok: true, value: value === undefined ? null : JSON.parse(JSON.stringify(value)) };
    } catch (error) {
      if (error instanceof Rejection) return { ok: false, value: error.value };
      throw error;
    }
  }

  onEvent(receiver: (name: string, payloadJson: string) => void): void {
    this.receiver = receiver;
  }
}
