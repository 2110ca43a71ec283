import { errorMessage, FAILED, HostError, UNREACHABLE } from '../../host/host-error';
import {
  isRecord,
  type ControllerCommand,
  type ControllerCommands,
} from '../../shared/controller-state';

/** Limits on what a page may hand over: far above any real list, far below a harmful one. */
export const MAX_PATHS = 10000;
export const MAX_PATH_LENGTH = 4096;
/** Longer than any key combination's portable text. */
export const MAX_SEQUENCE_LENGTH = 100;

/** A command the controller refuses before acting: unknown, or with arguments it cannot take. */
export class CommandError extends Error {
  override readonly name = 'CommandError';
}

/** One command from a page, its arguments checked. */
export type ParsedCommand = {
  [K in ControllerCommand]: { readonly name: K; readonly args: ControllerCommands[K] };
}[ControllerCommand];

/** Checks a command's name and arguments as they came from the popover process. */
export function parseCommand(name: unknown, args: unknown): ParsedCommand {
  if (!isRecord(args)) throw new CommandError('The command arguments are not an object');
  switch (name) {
    case 'start': {
      const { timeout } = args;
      if (timeout === undefined) return { name, args: {} };
      if (typeof timeout !== 'number' || !Number.isSafeInteger(timeout) || timeout < 0)
        throw new CommandError('start: timeout must be whole seconds, 0 or more');
      return { name, args: { timeout } };
    }
    case 'stop':
      return { name, args: {} };
    case 'watch':
    case 'cleanup':
      return { name, args: { paths: pathList(name, args['paths']) } };
    case 'shortcut': {
      const { sequence } = args;
      if (typeof sequence !== 'string' || sequence.length > MAX_SEQUENCE_LENGTH)
        throw new CommandError(
          `shortcut: sequence must be a text of at most ${MAX_SEQUENCE_LENGTH} characters`,
        );
      return { name, args: { sequence } };
    }
    case 'shortcutCapture': {
      const { capturing } = args;
      if (typeof capturing !== 'boolean')
        throw new CommandError('shortcutCapture: capturing must be true or false');
      return { name, args: { capturing } };
    }
    default:
      throw new CommandError(`The command ${JSON.stringify(name) ?? String(name)} is not known`);
  }
}

function pathList(command: string, paths: unknown): string[] {
  if (!Array.isArray(paths)) throw new CommandError(`${command}: paths must be a list`);
  if (paths.length > MAX_PATHS) throw new CommandError(`${command}: more than ${MAX_PATHS} paths`);
  for (const path of paths as unknown[]) {
    if (typeof path !== 'string' || path.length === 0 || path.length > MAX_PATH_LENGTH)
      throw new CommandError(
        `${command}: every path must be a text of 1 to ${MAX_PATH_LENGTH} characters`,
      );
  }
  return paths as string[];
}

/**
 * The value of a refusing reply, in the host's own forms, so the page rebuilds the same
 * HostError: the bare code, `{ Code: detail }`, or the message text.
 */
export function rejectionValue(error: unknown): unknown {
  if (!(error instanceof HostError)) return errorMessage(error);
  if (Object.keys(error.detail).length > 0) return { [error.code]: error.detail };
  if (error.code === FAILED || error.code === UNREACHABLE) return error.message;
  return error.code;
}
