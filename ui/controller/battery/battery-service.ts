import { battery, onBatteryChanged, type BatteryState } from '../../host/battery';
import { derived, reactive, type ReadonlyReactive } from '../reactive';
import { failureText } from '../caffeinate/awake-failure';

/** At or below this charge, on battery, the battery counts as low. */
export const LOW_BATTERY_PERCENT = 20;

const NO_BATTERY: BatteryState = Object.freeze({
  available: false,
  onBattery: false,
  percentage: 0,
});

/**
 * The battery as the host reports it: asked once at start, then followed through the host's
 * events. Until the host answers, and when it cannot tell, there is no battery.
 */
export class BatteryService {
  private readonly current = reactive<BatteryState>(NO_BATTERY);
  readonly state: ReadonlyReactive<BatteryState> = derived(() => this.current.value);
  readonly available: ReadonlyReactive<boolean> = derived(() => this.current.value.available);
  /** Running on a battery at 20% or below. */
  readonly low: ReadonlyReactive<boolean> = derived(() => isLow(this.current.value));
  private readonly stopListening: () => void;
  private heardEvent = false;

  constructor() {
    this.stopListening = onBatteryChanged((state) => {
      this.heardEvent = true;
      this.store(state);
    });
    battery.get().then(
      (state) => {
        // An event is newer than the answer to a query that was still on its way.
        if (!this.heardEvent) this.store(state);
      },
      (error: unknown) => console.error(`Failed to read the battery: ${failureText(error)}`),
    );
  }

  dispose(): void {
    this.stopListening();
  }

  private store(state: unknown): void {
    this.current.value = validState(state);
  }
}

export function isLow(state: BatteryState): boolean {
  return state.available && state.onBattery && state.percentage <= LOW_BATTERY_PERCENT;
}

// A malformed report means nothing is known: no battery, so nothing is stopped for it.
function validState(state: unknown): BatteryState {
  if (typeof state !== 'object' || state === null) return NO_BATTERY;
  const { available, onBattery, percentage } = state as Record<string, unknown>;
  if (
    typeof available !== 'boolean' ||
    typeof onBattery !== 'boolean' ||
    typeof percentage !== 'number' ||
    !Number.isFinite(percentage)
  )
    return NO_BATTERY;
  return { available, onBattery, percentage: Math.min(100, Math.max(0, percentage)) };
}
