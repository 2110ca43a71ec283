import { invoke } from './transport/calls';

/** The shell's application facts and process control. */
export const app = {
  name: (): Promise<string> => invoke<string>('app.name'),
  version: (): Promise<string> => invoke<string>('app.version'),
  /** Ends the process with the code; open stores are saved first. */
  exit: (code: number): Promise<null> => invoke<null>('app.exit', { code }),
  /** Absolute path of a bundle file such as "icons/kelo/kelo-awake/icon.ico". */
  resolveResource: (path: string): Promise<string> =>
    invoke<string>('app.resolveResource', { path }),
  /** The build's own number, or null for a build without one. */
  buildNumber: (): Promise<string | null> => invoke<string | null>('get_build_number'),
  /** Opens the product website in the person's browser. */
  openWebsite: (): Promise<null> => invoke<null>('open_website'),
};
