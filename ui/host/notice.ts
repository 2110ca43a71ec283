import { invoke, listen, type Unlisten } from './host';

/** A notice the desktop did not show, and the host's account of why. */
export interface UndeliveredNotice {
  id: number;
  reason: string;
}

/** Notices to the person, shown as desktop notifications where the desktop has a service for them. */
export const notice = {
  /** Hands a notice to the desktop; resolves with its number at once, without waiting for the desktop. */
  show: (title: string, body: string): Promise<number> =>
    invoke<number>('notice.show', { title, body }),
};

/** Every notice the desktop could not show (no notification service, or it refused). */
export function onNoticeUndelivered(handler: (undelivered: UndeliveredNotice) => void): Unlisten {
  return listen<UndeliveredNotice>('notice-undelivered', handler);
}
