import { control, onCommandHolds } from '../../host/control';
import { failureText } from '../caffeinate/awake-failure';
import { derived, reactive, type ReadonlyReactive } from '../reactive';

/**
 * The commands that keep the computer awake with holds of their own (`kelo run`, a bound start
 * over D-Bus), as the host reports them: asked once at start, then followed through its events.
 * They are no part of the person's run; this service only shows them.
 */
export class CommandHoldsService {
  private readonly current = reactive<readonly string[]>([]);
  /** The commands' names, in the order their holds were granted. */
  readonly names: ReadonlyReactive<readonly string[]> = derived(() => this.current.value);
  private readonly stopListening: () => void;
  private heardEvent = false;

  constructor() {
    this.stopListening = onCommandHolds((holds) => {
      this.heardEvent = true;
      this.store(holds);
    });
    control.commands().then(
      (holds) => {
        // An event is newer than the answer to a query that was still on its way.
        if (!this.heardEvent) this.store(holds);
      },
      (error: unknown) =>
        console.error(`Failed to read the commands held for: ${failureText(error)}`),
    );
  }

  dispose(): void {
    this.stopListening();
  }

  private store(holds: unknown): void {
    this.current.value = validNames(holds);
  }
}

// A malformed report shows no commands rather than a wrong list.
function validNames(holds: unknown): readonly string[] {
  if (typeof holds !== 'object' || holds === null) return [];
  const { commands } = holds as Record<string, unknown>;
  if (!Array.isArray(commands) || !commands.every((name) => typeof name === 'string')) return [];
  return commands;
}
