import { invoke, listen, type Unlisten } from './transport/calls';

/** What the automatic rules act on, as the host watches it. */
export interface AutomaticFacts {
  readonly media: {
    readonly playing: boolean;
    /**
     * The first few playing players, each by its MPRIS Identity (else its bus name) and each name
     * once, already cleaned and shortened for a menu row.
     */
    readonly players: readonly string[];
    /** Names of playing players beyond those named. */
    readonly more: number;
  };
  readonly fullScreen: {
    /** False where the active window cannot be known (Wayland). */
    readonly known: boolean;
    readonly active: boolean;
  };
}

/** Why Kelo keeps the computer awake by itself. */
export type AutomaticReason = 'media' | 'fullScreen';

export const automatic = {
  facts: (): Promise<unknown> => invoke<unknown>('automatic.facts'),
  /** Which facts the host watches: a watch that is off costs nothing and tells nothing. */
  watch: (media: boolean, fullScreen: boolean): Promise<unknown> =>
    invoke<unknown>('automatic.watch', { media, fullScreen }),
  /**
   * Takes or gives back the automatic hold for `reason` (the system and the display), beside the
   * person's run; answers with the automatic holds' names.
   */
  hold: (reason: AutomaticReason, held: boolean): Promise<unknown> =>
    invoke<unknown>('automatic.hold', { reason, held }),
};

/** Every change of the facts: check it before use. */
export function onAutomaticFacts(handler: (facts: unknown) => void): Unlisten {
  return listen<unknown>('automatic-facts', handler);
}
