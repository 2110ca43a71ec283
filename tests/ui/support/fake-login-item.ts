import { FakeHost, Rejection } from '../fakes/fake-host';
import { AnswerGate } from './answer-gate';

/** The launch-at-login registration of the shell, with answers that can be held back. */
export class FakeLoginItem {
  registered: boolean;
  failWith: string | undefined;
  private readonly gate = new AnswerGate();

  constructor(host: FakeHost, registered = false) {
    this.registered = registered;
    const answer = async <T>(act: () => T): Promise<T> => {
      await this.gate.passage;
      if (this.failWith !== undefined) throw new Rejection(this.failWith);
      return act();
    };
    host
      .handle('autostart.isEnabled', () => answer(() => this.registered))
      .handle('autostart.enable', () => answer(() => ((this.registered = true), null)))
      .handle('autostart.disable', () => answer(() => ((this.registered = false), null)));
  }

  /** Holds back every answer until the returned function is called. */
  hold(): () => void {
    return this.gate.hold();
  }
}
