import type { ControlReply, ControlStatus } from '../../../ui/host/control';
import type { FakeHost } from '../fakes/fake-host';

/** The host's end of the control interface: relays requests, records replies and statuses. */
export class FakeControl {
  readonly replies: ControlReply[] = [];
  readonly statuses: ControlStatus[] = [];
  private nextId = 1;

  constructor(private readonly host: FakeHost) {
    host
      .handle('control.reply', (args) => {
        this.replies.push(args as unknown as ControlReply);
        return null;
      })
      .handle('control.status', (args) => {
        this.statuses.push(args as unknown as ControlStatus);
        return null;
      });
  }

  /** Relays a request with the next id; returns that id. */
  request(fields: Record<string, unknown>): number {
    const id = this.nextId++;
    this.host.emit('control-request', { id, ...fields });
    return id;
  }

  /** Relays a payload exactly as given, for malformed requests. */
  raw(payload: unknown): void {
    this.host.emit('control-request', payload);
  }

  replyTo(id: number): ControlReply | undefined {
    return this.replies.find((reply) => reply.id === id);
  }

  get lastStatus(): ControlStatus | undefined {
    return this.statuses.at(-1);
  }
}
