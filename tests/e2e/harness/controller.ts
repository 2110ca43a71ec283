import { dbusCall } from './dbus';
import { waitFor } from './processes';

/**
 * Kelo's UI controller, which runs inside the resident process. Kelo answers the debug
 * interface only when started with KELO_DEBUG_HOOKS=1, as the test desktop does.
 */
export class ControllerProbe {
  constructor(private readonly sessionBus: string) {}

  /**
   * Evaluates an expression in the controller's global scope and returns its value as JSON
   * gives it back (a promise is not awaited; undefined reads as null). `keloServices` holds the
   * controller's services.
   */
  async evaluate<T>(expression: string): Promise<T> {
    const reply = await dbusCall(
      this.sessionBus,
      'app.kelo.Kelo',
      '/app/kelo/Kelo',
      'app.kelo.Debug1.Evaluate',
      // Undefined has no JSON form; it comes back as null.
      [
        `string:(() => { const value = (${expression}); return value === undefined ? null : value; })()`,
      ],
    );
    // dbus-send prints the one string unescaped, between the first and the last quote.
    const json = /string "([\s\S]*)"\s*$/.exec(reply)?.[1];
    if (json === undefined) throw new Error(`unexpected reply: ${reply}`);
    return JSON.parse(json) as T;
  }

  /** Resolves once the controller has started and its tray menu is built. */
  async started(): Promise<void> {
    await waitFor('the controller', async () =>
      (await this.evaluate<boolean>('keloServices.trayMenu.initialized.value === true').catch(
        () => false,
      ))
        ? true
        : undefined,
    );
  }

  /** Starts recording every host event the controller receives (once per process). */
  async recordEvents(): Promise<void> {
    await this.evaluate(`(() => {
      if (globalThis.__probe) return true;
      globalThis.__probe = { events: [], answers: {}, next: 0 };
      __keloHost.onEvent((name, payload) => globalThis.__probe.events.push([name, payload]));
      return true;
    })()`);
  }

  /** The host events recorded since recordEvents(), as [name, payload JSON]. */
  events(): Promise<[string, string][]> {
    return this.evaluate<[string, string][]>('globalThis.__probe.events');
  }

  /** Makes one host call as the controller's own transport does, and waits for its envelope. */
  async call(name: string, args: unknown = {}): Promise<{ ok: boolean; value: unknown }> {
    await this.recordEvents();
    const id = await this.evaluate<number>(`(() => {
      const id = ++globalThis.__probe.next;
      __keloHost.call(${JSON.stringify(name)}, ${JSON.stringify(JSON.stringify(args))},
        (text) => { globalThis.__probe.answers[id] = JSON.parse(text); });
      return id;
    })()`);
    // A missing answer comes back as null over the bus: still waiting.
    return waitFor(
      `the answer to ${name}`,
      async () =>
        (await this.evaluate<{ ok: boolean; value: unknown } | null>(
          `globalThis.__probe.answers[${id}]`,
        )) ?? undefined,
    );
  }
}
