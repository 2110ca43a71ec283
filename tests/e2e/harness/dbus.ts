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
