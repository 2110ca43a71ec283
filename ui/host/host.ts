import type { HostTransport } from './transport';
import { WebChannelTransport } from './web-channel-transport';

export type { HostTransport } from './transport';

export type EventHandler<T> = (payload: T) => void;
export type Unlisten = () => void;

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
 * Calls a host command or shell operation. Resolves with its result; rejects with the host's
 * rejection value (a text or an error object), exactly as the host sent it.
 */
export async function invoke<T>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  const envelope = await currentTransport().call(name, JSON.stringify(args));
  if (!envelope.ok) throw envelope.value;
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
