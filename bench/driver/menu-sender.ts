import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';

import { Child } from '../../tests/e2e/harness/processes';

/**
 * A panel's side of one tray menu, over a helper that stays connected to the session bus: a
 * click is timed from when it leaves, not from a command-line tool's start-up.
 */
export class MenuSender {
  private readonly lines: string[] = [];
  private readonly waiting: ((line: string) => void)[] = [];
  private readonly child: Child;

  private constructor(command: string, args: string[], env: NodeJS.ProcessEnv) {
    const process = spawn(command, args, { env, stdio: ['pipe', 'pipe', 'pipe'] });
    this.child = new Child(process, 'menu sender');
    if (process.stdout)
      createInterface({ input: process.stdout }).on('line', (line) => {
        const next = this.waiting.shift();
        if (next) next(line);
        else this.lines.push(line);
      });
  }

  static async start(
    command: string,
    service: string,
    menuPath: string,
    env: NodeJS.ProcessEnv,
  ): Promise<MenuSender> {
    const sender = new MenuSender(command, [service, menuPath], env);
    const first = await sender.nextLine();
    if (first !== 'ready') throw new Error(`menu sender: ${first}`);
    return sender;
  }

  /** AboutToShow(id), as a panel sends it when the person opens that menu. */
  aboutToShow(id: number): Promise<number> {
    return this.send(`show ${id}`);
  }

  /** Event(id, "clicked"), as a panel sends it for a click on that row. */
  click(id: number): Promise<number> {
    return this.send(`click ${id}`);
  }

  stop(): Promise<void> {
    return this.child.stop();
  }

  /** Sends one command; resolves with the wall-clock time it left, once it was answered. */
  private async send(command: string): Promise<number> {
    this.child.process.stdin?.write(`${command}\n`);
    const sent = await this.nextLine();
    const answer = await this.nextLine();
    const sentAt = /^sent (\d+)$/.exec(sent)?.[1];
    if (sentAt === undefined || !answer.startsWith('answered '))
      throw new Error(`menu sender, ${command}: ${sent} / ${answer}`);
    return Number(sentAt);
  }

  private nextLine(timeoutMs = 10000): Promise<string> {
    const queued = this.lines.shift();
    if (queued !== undefined) return Promise.resolve(queued);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.waiting.splice(this.waiting.indexOf(deliver), 1);
        reject(new Error(`menu sender said nothing for ${timeoutMs} ms`));
      }, timeoutMs);
      const deliver = (line: string) => {
        clearTimeout(timer);
        resolve(line);
      };
      this.waiting.push(deliver);
    });
  }
}
