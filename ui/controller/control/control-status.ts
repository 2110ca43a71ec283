import type { ControlStatus } from '../../host/control';
import type { AwakeStatus } from '../../shared/awake-status';
import { parseRfc2822 } from '../../shared/rfc2822';

/** The awake state as the host reports it to D-Bus callers. */
export function controlStatus(
  record: AwakeStatus,
  display: boolean,
  watchedApps: number,
  displaySetting: boolean,
): ControlStatus {
  if (!record.running)
    return {
      running: false,
      startedAt: null,
      duration: null,
      display,
      watchedApps,
      displaySetting,
    };
  const start = record.starttime === null ? NaN : parseRfc2822(record.starttime);
  const duration = record.duration !== null && record.duration > 0 ? record.duration : null;
  return {
    running: true,
    startedAt: Number.isNaN(start) ? null : start,
    duration,
    display,
    watchedApps,
    displaySetting,
  };
}

export function sameStatus(a: ControlStatus, b: ControlStatus): boolean {
  return (
    a.running === b.running &&
    a.startedAt === b.startedAt &&
    a.duration === b.duration &&
    a.display === b.display &&
    a.watchedApps === b.watchedApps &&
    a.displaySetting === b.displaySetting
  );
}
