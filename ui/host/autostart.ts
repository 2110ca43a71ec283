import { invoke } from './transport/calls';

/** The program's launch-at-login registration. Rejections are texts. */
export const autostart = {
  isEnabled: (): Promise<boolean> => invoke<boolean>('autostart.isEnabled'),
  enable: (): Promise<null> => invoke<null>('autostart.enable'),
  disable: (): Promise<null> => invoke<null>('autostart.disable'),
};
