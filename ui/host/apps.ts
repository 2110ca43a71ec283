import { invoke } from './transport/calls';

/** The installed applications and their running processes, as the host finds them. */
export const apps = {
  /** Whether any of the applications (by path) runs now. */
  anyRunning: (paths: readonly string[]): Promise<boolean> =>
    invoke<boolean>('are_apps_running', { apps: [...paths] }),
  /** The installed applications with a running flag each: check the answer before use. */
  installedAndRunning: (): Promise<unknown> => invoke<unknown>('get_installed_and_running'),
  /** An application's icon file as PNG data in base64. */
  iconAsPng: (iconPath: string): Promise<string> =>
    invoke<string>('icns_to_png_base64', { icns: iconPath }),
};
