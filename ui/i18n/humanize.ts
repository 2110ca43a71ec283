/**
 * A duration of whole seconds as the menu's time-left text: "1h 1m 1s", "2h 5s", "59m 59s", "0s".
 * Seconds are always shown; zero minutes are left out next to hours. The unit letters are the
 * same in every language.
 */
export function humanize(seconds: number): string {
  const total = Math.max(0, Math.trunc(seconds));
  const hours = Math.trunc(total / 3600);
  const minutes = Math.trunc((total - 3600 * hours) / 60);
  const rest = total - 3600 * hours - 60 * minutes;
  if (hours > 0 && minutes > 0) return `${hours}h ${minutes}m ${rest}s`;
  if (hours > 0) return `${hours}h ${rest}s`;
  if (minutes > 0) return `${minutes}m ${rest}s`;
  return `${total}s`;
}
