/** The tray images, relative to the resource folder. */
const TRAY_IMAGE_AWAKE = 'icons/kelo/kelo-awake/icon.ico';
const TRAY_IMAGE_ASLEEP = 'icons/kelo/kelo-asleep/icon.ico';

/** The awake image while the person's run or an automatic hold keeps the computer awake. */
export function trayImage(running: boolean): string {
  return running ? TRAY_IMAGE_AWAKE : TRAY_IMAGE_ASLEEP;
}
