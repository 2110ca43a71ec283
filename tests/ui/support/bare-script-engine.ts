import { createContext, runInContext, type Context } from 'node:vm';
import type { FakeHost } from '../fakes/fake-host';

/**
 * What the resident's script engine lacks of a modern one, removed from a fresh context before
 * the bundle runs: the bundle must bring or avoid each of these itself.
 */
const REMOVE_MISSING = `
  delete globalThis.Intl;
  delete globalThis.WeakRef;
  delete globalThis.queueMicrotask;
  delete globalThis.structuredClone;
  delete globalThis.performance;
  delete Promise.prototype.finally;
  delete Promise.allSettled;
  delete Promise.any;
  delete Object.entries;
  delete Object.values;
  delete Object.fromEntries;
  delete Object.hasOwn;
  delete String.prototype.replaceAll;
  delete String.prototype.at;
  delete Array.prototype.flat;
  delete Array.prototype.flatMap;
  delete Array.prototype.at;
  delete Array.prototype.findLast;
`;

/**
 * Runs a classic script the way the resident's engine host does: a bare context with the timers,
 * the console and `__keloHost` over a fake host, whose answers always come later, from the event
 * loop. Returns the context, whose globals the test can read.
 */
export function runInBareEngine(source: string, host: FakeHost): Context {
  const keloHost = {
    call(name: string, argsJson: string, callback: (envelopeJson: string) => void): void {
      void host.call(name, argsJson).then((envelope) => {
        setTimeout(() => callback(JSON.stringify(envelope)), 0);
      });
    },
    onEvent(receiver: (name: string, payloadJson: string) => void): void {
      host.onEvent(receiver);
    },
  };
  const context = createContext({
    console,
    setTimeout,
    clearTimeout,
    setInterval,
    clearInterval,
    __keloHost: keloHost,
  });
  runInContext(REMOVE_MISSING, context);
  runInContext(source, context, { filename: 'controller.js' });
  return context;
}
