import { FakeHost, Rejection } from '../fakes/fake-host';
import { AnswerGate } from './answer-gate';
import { formatRfc2822 } from './rfc2822-format';

/** The host's awake state: answers the three awake commands as the real host does. */
export class FakeAwakeState {
  running = false;
  duration: number | null = null;
  startedAt = 0;

  private readonly gates = {
    start_caffeinate: new AnswerGate(),
    stop_caffeinate: new AnswerGate(),
    check_caffeinate_status: new AnswerGate(),
  };

  constructor(private readonly host: FakeHost) {
    host
      .handle('start_caffeinate', async (args) => {
        await this.gates.start_caffeinate.passage;
        if (this.running && args['replace'] !== true) throw new Rejection('AlreadyRunning');
        const duration = args['duration'];
        if (
          duration !== undefined &&
          duration !== null &&
          (typeof duration !== 'number' || duration < 0)
        ) {
          throw new Rejection('invalid args `duration` for command `start_caffeinate`');
        }
        this.running = true;
        this.duration = duration ?? null;
        this.startedAt = Date.now();
        return this.status();
      })
      .handle('stop_caffeinate', async () => {
        await this.gates.stop_caffeinate.passage;
        if (!this.running) throw new Rejection('NotRunning');
        this.running = false;
        this.duration = null;
        return null;
      })
      .handle('check_caffeinate_status', async () => {
        await this.gates.check_caffeinate_status.passage;
        return this.status();
      });
  }

  /** Holds back the answers to `command` until the returned function is called. */
  hold(command: 'start_caffeinate' | 'stop_caffeinate' | 'check_caffeinate_status'): () => void {
    return this.gates[command].hold();
  }

  /** Puts the host in an active run, as if started elsewhere `secondsAgo` seconds ago. */
  runSince(duration: number | null, secondsAgo = 0): void {
    this.running = true;
    this.duration = duration;
    this.startedAt = Date.now() - secondsAgo * 1000;
  }

  /** Ends the run on the host's side, as its own timer or another caller does, and says so. */
  endHere(): void {
    this.running = false;
    this.duration = null;
    this.host.emit('caffeinate-stopped', null);
  }

  status() {
    if (!this.running) return { running: false, pid: null, duration: null, starttime: null };
    return {
      running: true,
      pid: 4242,
      duration: this.duration,
      starttime: formatRfc2822(this.startedAt),
    };
  }
}
