import { invoke, listen, type Unlisten } from './transport/calls';

/** The computer's battery as the host learns it from UPower. */
export interface BatteryState {
  /** False without UPower or without a battery present. */
  readonly available: boolean;
  readonly onBattery: boolean;
  /** 0 to 100. */
  readonly percentage: number;
}

export const battery = {
  get: (): Promise<BatteryState> => invoke<BatteryState>('battery.get'),
};

/** Every change of the battery state. */
export function onBatteryChanged(handler: (state: BatteryState) => void): Unlisten {
  return listen<BatteryState>('battery', handler);
}
