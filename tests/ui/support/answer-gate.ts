/** Holds a fake's host answers back until the test releases them. */
export class AnswerGate {
  private held: Promise<void> | undefined;

  /** What an answer awaits first: nothing unless the gate is held. */
  get passage(): Promise<void> | undefined {
    return this.held;
  }

  /** Holds back every answer until the returned function is called. */
  hold(): () => void {
    let release!: () => void;
    this.held = new Promise((resolve) => (release = resolve));
    return () => {
      this.held = undefined;
      release();
    };
  }
}
