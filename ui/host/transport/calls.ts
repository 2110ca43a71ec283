import { HostError } from '../host-error';
import type { Unlisten } from '../events';
import type { Envelope, HostTransport } from './host-transport';
import { WebChannelTransport } from './web-channel-transport';

export type { HostTransport } from './host-transport';

export type EventHandler<T> = (payload: T) => void;
export type { Unlisten } from '../events';

let transport: HostTransport | undefined;
const listeners = new Map<string, Set<EventHandler<unknown>>>();

function receive(name: string, payloadJson: string): void {
  const handlers = listeners.get(name);
  if (!handlers) return;
  let payload: unknown;
  try {
    payload = JSON.parse(payloadJson);
  } catch {
    return;
  }
  for (const handler of [...handlers]) handler(payload);
}

function currentTransport(): HostTransport {
  if (!transport) useHostTransport(new WebChannelTransport());
  return transport as HostTransport;
}

/** Replaces the transport; tests and the page preview use a simulated host. */
export function useHostTransport(next: HostTransport): void {
  transport = next;
  listeners.clear();
  next.onEvent(receive);
}

/**
 * Calls a host command or shell operation. Resolves with its result; rejects with a HostError,
 * whether the host refused the call or the call never reached it.
 */
export async function invoke<T>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  const argsJson = JSON.stringify(args);
  let envelope: Envelope;
  try {
    envelope = await currentTransport().call(name, argsJson);
  } catch (error) {
    throw HostError.unreachable(error);
  }
  if (!envelope.ok) throw HostError.fromRejection(envelope.value);
  return envelope.value as T;
}

/** Subscribes to a host event; returns the function that ends the subscription. */
export function listen<T>(event: string, handler: EventHandler<T>): Unlisten {
  currentTransport();
  let handlers = listeners.get(event);
  if (!handlers) {
    handlers = new Set();
    listeners.set(event, handlers);
  }
  const entry = handler as EventHandler<unknown>;
  handlers.add(entry);
  return () => handlers.delete(entry);
}
