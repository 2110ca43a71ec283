import { vi } from 'vitest';
import { useHostTransport } from '../../../ui/host/transport/calls';
import { FakeHost } from '../fakes/fake-host';

/** A fresh fake host as the UI's transport. */
export function installFakeHost(): FakeHost {
  const host = new FakeHost();
  useHostTransport(host);
  return host;
}

/** Lets every answer, reaction and zero-delay timer that is due run. */
export async function settle(): Promise<void> {
  for (let round = 0; round < 5; round++) await vi.advanceTimersByTimeAsync(0);
}

/** The names of the recorded calls, in order. */
export function callNames(host: FakeHost): string[] {
  return host.calls.map((call) => call.name);
}
