import { invoke } from './transport/calls';

/** One of Kelo's own holds: the person's run, a command's hold, or an automatic rule's. */
export interface OwnHoldInfo {
  readonly kind: 'run' | 'hold' | 'automatic';
  /** Empty for the run. */
  readonly name: string;
  readonly display: boolean;
}

/**
 * Another program's hold as a power service lists it, its texts already cleaned and shortened by
 * the host. `what` holds logind's words ("sleep", "idle", "shutdown", …), `mode` "block" or
 * "delay".
 */
export interface OtherHolder {
  readonly who: string;
  readonly why: string;
  readonly what: readonly string[];
  readonly mode: string;
}

/** What keeps the computer awake: Kelo's own holds, the others', and how many were left out. */
export interface HolderReport {
  readonly own: readonly OwnHoldInfo[];
  readonly others: readonly OtherHolder[];
  readonly more: number;
}

export const holders = {
  /** Asks the power services; a slow or missing one leaves its part out. Check it before use. */
  list: (): Promise<unknown> => invoke<unknown>('holders.list'),
};
