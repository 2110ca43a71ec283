import { invoke, listen, type Unlisten } from './transport/calls';

/** A notice the desktop did not show, and the host's account of why. */
export interface UndeliveredNotice {
  id: number;
  reason: string;
}

/** A button on a notice; offered only where the notification server shows actions. */
export interface NoticeAction {
  readonly id: string;
  readonly label: string;
}

/** The person picked an action of a notice. */
export interface PickedNoticeAction {
  /** The notice's number, as `show` answered it. */
  readonly id: number;
  /** The action's id. */
  readonly action: string;
}

/** Notices to the person, shown as desktop notifications where the desktop has a service for them. */
export const notice = {
  /** Hands a notice to the desktop; resolves with its number at once, without waiting for the desktop. */
  show: (title: string, body: string, actions?: readonly NoticeAction[]): Promise<number> =>
    invoke<number>(
      'notice.show',
      actions && actions.length > 0 ? { title, body, actions: [...actions] } : { title, body },
    ),
  /** Withdraws a notice that may still be shown. */
  close: (id: number): Promise<null> => invoke<null>('notice.close', { id }),
};

/** Every notice the desktop could not show (no notification service, or it refused). */
export function onNoticeUndelivered(handler: (undelivered: UndeliveredNotice) => void): Unlisten {
  return listen<UndeliveredNotice>('notice-undelivered', handler);
}

/** Every action the person picks on a notice. */
export function onNoticeAction(handler: (picked: PickedNoticeAction) => void): Unlisten {
  return listen<PickedNoticeAction>('notice-action', handler);
}
