import type { Envelope, HostTransport } from '../../../ui/host/transport/host-transport';
import type { Answer, RecordedCall, Scenario } from './scenario';

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
const WEEKDAYS = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];

function rfc2822(date: Date): string {
  const two = (n: number) => String(n).padStart(2, '0');
  return (
    `${WEEKDAYS[date.getUTCDay()]}, ${date.getUTCDate()} ${MONTHS[date.getUTCMonth()]} ${date.getUTCFullYear()} ` +
    `${two(date.getUTCHours())}:${two(date.getUTCMinutes())}:${two(date.getUTCSeconds())} +0000`
  );
}

/** Thrown by the simulated commands: the call is refused with `value`, as the real host would. */
class Refusal extends Error {
  constructor(readonly value: unknown) {
    super('the simulated host refuses the call');
  }
}

interface HeldCall {
  readonly name: string;
  readonly args: Record<string, unknown>;
  readonly resume: (answer: Answer | undefined) => void;
}

/**
 * The host of the real program, simulated in the page: awake state, settings store, shell facts
 * and the system services, with answers that a test may replace or hold back.
 */
export class PreviewHost implements HostTransport {
  readonly calls: RecordedCall[] = [];
  private readonly answers = new Map<string, Answer>();
  private readonly held: HeldCall[] = [];
  private receiver: ((name: string, payloadJson: string) => void) | undefined;
  private awake: { duration: number | null; starttime: string } | null = null;
  private readonly stored: Record<string, unknown>;
  private shortcutRevision = 0;
  private shortcutRecord: Record<string, unknown> = {
    sequence: '',
    state: 'none',
    reason: '',
    means: 'x11',
    revision: 0,
  };

  constructor(private readonly scenario: Scenario) {
    for (const [name, answer] of Object.entries(scenario.answers ?? {}))
      this.answers.set(name, answer);
    this.stored = {
      launchAtLogin: false,
      keepDisplayOn: scenario.settings?.keepDisplayOn ?? true,
      appsToWatch: [...(scenario.settings?.appsToWatch ?? [])],
      ...(scenario.settings?.toggleShortcut === undefined
        ? {}
        : { toggleShortcut: scenario.settings.toggleShortcut }),
    };
    if (scenario.running) this.awake = { duration: null, starttime: rfc2822(new Date()) };
  }

  setAnswer(name: string, answer: Answer): void {
    this.answers.set(name, answer);
  }

  release(name: string, answer?: Answer): number {
    const released = this.held.filter((call) => call.name === name);
    for (const call of released) {
      this.held.splice(this.held.indexOf(call), 1);
      call.resume(answer);
    }
    return released.length;
  }

  emit(event: string, payload: unknown): void {
    this.receiver?.(event, JSON.stringify(payload));
  }

  onEvent(receiver: (name: string, payloadJson: string) => void): void {
    this.receiver = receiver;
  }

  async call(name: string, argsJson: string): Promise<Envelope> {
    const args = JSON.parse(argsJson) as Record<string, unknown>;
    this.calls.push({ name, args });
    let answer = this.answers.get(name);
    if (answer && 'hold' in answer) {
      answer = await new Promise<Answer | undefined>((resume) =>
        this.held.push({ name, args, resume }),
      );
    }
    if (answer && 'reject' in answer) return { ok: false, value: answer.reject };
    if (answer && 'value' in answer) return { ok: true, value: answer.value };
    try {
      return { ok: true, value: this.own(name, args) ?? null };
    } catch (error) {
      if (error instanceof Refusal) return { ok: false, value: error.value };
      throw error;
    }
  }

  private own(name: string, args: Record<string, unknown>): unknown {
    switch (name) {
      case 'os.locale':
        return this.scenario.locale === undefined ? 'en-US' : this.scenario.locale;
      case 'store.load':
        return 1;
      case 'store.entries':
        return Object.entries(this.stored);
      case 'store.set':
        this.stored[String(args['key'])] = args['value'];
        return null;
      case 'check_caffeinate_status':
        return this.status();
      case 'start_caffeinate':
        if (this.awake && args['replace'] !== true) throw new Refusal('AlreadyRunning');
        this.awake = {
          duration: (args['duration'] as number | null) ?? null,
          starttime: rfc2822(new Date()),
        };
        return this.status();
      case 'stop_caffeinate':
        if (!this.awake) throw new Refusal('NotRunning');
        this.awake = null;
        return null;
      case 'shortcut.set': {
        const sequence = String(args['sequence']);
        const outcome = this.scenario.shortcutOutcome ?? { state: 'registered' };
        const revision = ++this.shortcutRevision;
        this.shortcutRecord =
          sequence === ''
            ? { sequence, state: 'none', reason: '', means: 'x11', revision }
            : {
                sequence,
                state: outcome.state,
                reason: outcome.reason ?? '',
                trigger: outcome.trigger ?? '',
                means: outcome.trigger === undefined ? 'x11' : 'portal',
                revision,
              };
        return this.shortcutRecord;
      }
      case 'shortcut.suspend':
        // Letting go and taking again change nothing the page shows.
        return { ...this.shortcutRecord, suspended: args['suspended'] === true };
      case 'are_apps_running':
        return false;
      case 'get_installed_and_running':
        return [];
      case 'icns_to_png_base64': {
        const path = String(args['icns']);
        const png = this.scenario.icons?.[path];
        if (png === undefined) throw new Refusal(`Failed to open file: ${path}`);
        return png;
      }
      case 'theme':
        if (this.scenario.theme === undefined)
          throw new Refusal('no system colours in this preview');
        return this.scenario.theme;
      case 'app.name':
        return 'kelo';
      case 'app.version':
        return '1.0.0';
      case 'get_build_number':
        return null;
      case 'open_website':
      case 'window.hide':
      case 'window.show':
      case 'window.setFocus':
        return null;
      case 'window.isVisible':
        return true;
      default:
        throw new Refusal(`command ${name} not found`);
    }
  }

  private status() {
    const awake = this.awake;
    return {
      running: awake !== null,
      pid: awake ? 4242 : null,
      duration: awake ? awake.duration : null,
      starttime: awake ? awake.starttime : null,
    };
  }
}
