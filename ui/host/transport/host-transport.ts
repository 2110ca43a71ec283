/** What carries calls and events between the page and the native host. */
export interface HostTransport {
  /** Sends one call; resolves with the host's envelope `{ ok, value }` or rejects on transport failure. */
  call(name: string, argsJson: string): Promise<Envelope>;
  /** Registers the single receiver of every host event. */
  onEvent(receiver: (name: string, payloadJson: string) => void): void;
}

export interface Envelope {
  ok: boolean;
  value: unknown;
}
