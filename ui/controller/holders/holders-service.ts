import type { HolderReport, OtherHolder, OwnHoldInfo } from '../../host/holders';
import { holders } from '../../host/holders';
import { onMenuOpening } from '../../host/menu';
import { failureText } from '../caffeinate/awake-failure';
import { derived, reaction, reactive, type ReadonlyReactive } from '../reactive';

export interface HoldersDependencies {
  /** Kelo's own holds change with these: the list is read again when they do. */
  readonly caffeinate: { readonly running: ReadonlyReactive<boolean> };
  readonly commandHolds: { readonly names: ReadonlyReactive<readonly string[]> };
}

/**
 * What keeps the computer awake, as the host last read it: once at start, whenever the tray menu
 * is about to open and whenever Kelo's own holds change; never on a timer. One read at a time: a
 * reason to read while one is on its way reads once more after it.
 */
export class HoldersService {
  private readonly current = reactive<HolderReport | null>(null);
  /** Null until the first answer. */
  readonly report: ReadonlyReactive<HolderReport | null> = derived(() => this.current.value);
  private readonly teardown: Array<() => void> = [];
  private reading = false;
  private again = false;
  private disposed = false;

  constructor(deps: HoldersDependencies) {
    let first = true;
    this.teardown.push(
      onMenuOpening(() => this.refresh()),
      reaction(() => {
        void deps.caffeinate.running.value;
        void deps.commandHolds.names.value;
        // The first run is the read at start.
        if (!first) this.refresh();
        first = false;
      }),
    );
    this.refresh();
  }

  refresh(): void {
    if (this.disposed) return;
    if (this.reading) {
      this.again = true;
      return;
    }
    this.reading = true;
    holders
      .list()
      .then(
        (answer) => {
          const report = validReport(answer);
          if (report && !this.disposed) this.current.value = report;
          else if (!report) console.error('The host sent a malformed list of holders');
        },
        (error: unknown) =>
          console.error(`Failed to read what keeps the computer awake: ${failureText(error)}`),
      )
      .finally(() => {
        this.reading = false;
        if (this.again) {
          this.again = false;
          this.refresh();
        }
      });
  }

  dispose(): void {
    this.disposed = true;
    for (const end of this.teardown.splice(0).reverse()) end();
  }
}

const isString = (value: unknown): value is string => typeof value === 'string';

function validOwn(value: unknown): OwnHoldInfo | null {
  if (typeof value !== 'object' || value === null) return null;
  const { kind, name, display } = value as Record<string, unknown>;
  if (
    (kind !== 'run' && kind !== 'hold' && kind !== 'automatic') ||
    !isString(name) ||
    typeof display !== 'boolean'
  )
    return null;
  return { kind, name, display };
}

function validOther(value: unknown): OtherHolder | null {
  if (typeof value !== 'object' || value === null) return null;
  const { who, why, what, mode } = value as Record<string, unknown>;
  if (!isString(who) || !isString(why) || !isString(mode)) return null;
  if (!Array.isArray(what) || !what.every(isString)) return null;
  return { who, why, what, mode };
}

/** The report when it has the host's shape; a malformed one is not shown at all. */
export function validReport(answer: unknown): HolderReport | null {
  if (typeof answer !== 'object' || answer === null) return null;
  const { own, others, more } = answer as Record<string, unknown>;
  if (!Array.isArray(own) || !Array.isArray(others)) return null;
  if (typeof more !== 'number' || !Number.isInteger(more) || more < 0) return null;
  const ownHolds = own.map(validOwn);
  const otherHolders = others.map(validOther);
  if (ownHolds.includes(null) || otherHolders.includes(null)) return null;
  return {
    own: ownHolds as OwnHoldInfo[],
    others: otherHolders as OtherHolder[],
    more,
  };
}
