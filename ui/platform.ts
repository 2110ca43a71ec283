// The system the UI was built for, set by the build (`KELO_PLATFORM`, else the building system);
// texts that name the computer follow it.
declare const __KELO_PLATFORM__: string | undefined;

const PLATFORM: string = typeof __KELO_PLATFORM__ === 'string' ? __KELO_PLATFORM__ : 'linux';

/** Whether the UI was built for macOS. */
export const IS_MAC = PLATFORM === 'darwin';
