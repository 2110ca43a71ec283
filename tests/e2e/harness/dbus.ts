import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);

/** Calls a method with dbus-send on the bus at `address` and returns the printed reply. */
export async function dbusCall(
  address: string,
  destination: string,
  path: string,
  method: string,
  args: string[] = [],
): Promise<string> {
  const { stdout } = await run('dbus-send', [
    `--bus=${address}`,
    '--print-reply',
    `--dest=${destination}`,
    path,
    method,
    ...args,
  ]);
  return stdout;
}

/** The strings of a dbus-send reply, in order. */
export function replyStrings(reply: string): string[] {
  return [...reply.matchAll(/string "((?:[^"\\]|\\.)*)"/g)].map((m) => m[1] ?? '');
}

/** A value in a printed a{sv} dictionary: booleans and numbers as such, anything else as text. */
export type DictValue = boolean | number | string;

/**
 * The entries of the first string-keyed dictionary of variants in dbus-send or dbus-monitor
 * output, such as `GetStatus`'s reply or a `StateChanged` signal.
 */
export function printedDict(text: string): Record<string, DictValue> {
  const out: Record<string, DictValue> = {};
  const entry = /string "([^"]*)"\s+variant\s+(\w+) ("(?:[^"\\]|\\.)*"|\S+)/g;
  for (const [, key, type, raw] of text.matchAll(entry)) {
    if (key === undefined || raw === undefined) continue;
    if (type === 'boolean') out[key] = raw === 'true';
    else if (type === 'string') out[key] = raw.slice(1, -1);
    else out[key] = Number(raw);
  }
  return out;
}

/** The name and message of a D-Bus error that a dbus-send call failed with. */
export async function dbusError(
  address: string,
  destination: string,
  path: string,
  method: string,
  args: string[] = [],
): Promise<string> {
  try {
    await dbusCall(address, destination, path, method, args);
  } catch (error) {
    return String((error as { stderr?: string }).stderr ?? error).trim();
  }
  throw new Error(`${method} succeeded`);
}
