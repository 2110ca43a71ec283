import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import type { Page } from 'playwright-core';

const require = createRequire(import.meta.url);

let axeSource: Promise<string> | undefined;

/** A serious or critical rule violation, as a line to read in a failed test. */
export interface Violation {
  readonly rule: string;
  readonly impact: string;
  readonly targets: string[];
}

/**
 * Runs axe-core on the page (through the shadow roots) and returns its serious and critical
 * violations. Evaluated through the debugger protocol, so the preview's CSP stays as it is.
 */
export async function seriousViolations(page: Page): Promise<Violation[]> {
  axeSource ??= readFile(require.resolve('axe-core/axe.min.js'), 'utf8');
  const source = await axeSource;
  await page.evaluate(source);
  return page.evaluate(async () => {
    const axe = (
      window as unknown as {
        axe: { run: (context: Document, options: object) => Promise<AxeResults> };
      }
    ).axe;
    interface AxeResults {
      violations: { id: string; impact: string | null; nodes: { target: unknown[] }[] }[];
    }
    const results = await axe.run(document, { resultTypes: ['violations'] });
    return results.violations
      .filter((violation) => violation.impact === 'serious' || violation.impact === 'critical')
      .map((violation) => ({
        rule: violation.id,
        impact: violation.impact ?? '',
        targets: violation.nodes.map((node) => JSON.stringify(node.target)),
      }));
  });
}

/** What the keyboard focus shows on one control, measured on its computed colours. */
export interface FocusLook {
  /** Tag, class and accessible label, to tell the controls apart. */
  readonly control: string;
  /** The focus indicator's colour against what is behind the control (1 when there is none). */
  readonly ringContrast: number;
}

/**
 * Presses Tab from the page's start until the focus leaves the page or comes back round, and
 * describes each control reached (a field's inner parts count once) with its focus ring's contrast.
 */
export async function tabThrough(page: Page, limit = 40): Promise<FocusLook[]> {
  // From the top of the page, also where the page put the focus in a field of its own.
  await page.evaluate(() => {
    let element = document.activeElement;
    while (element?.shadowRoot?.activeElement) element = element.shadowRoot.activeElement;
    (element as HTMLElement | null)?.blur();
    window.getSelection()?.removeAllRanges();
    document.body.setAttribute('tabindex', '-1');
    document.body.focus();
    document.body.blur();
    document.body.removeAttribute('tabindex');
  });
  const looks: FocusLook[] = [];
  for (let press = 0; press < limit; press++) {
    await page.keyboard.press('Tab');
    const look = await page.evaluate(measureFocus);
    if (look === null) break;
    if (looks.length > 0 && looks[0]?.control === look.control && looks.length > 1) break;
    if (looks.at(-1)?.control !== look.control) looks.push(look);
  }
  return looks;
}

/** In the page: the focused control inside the shadow roots and its focus ring's contrast. */
function measureFocus(): FocusLook | null {
  let element = document.activeElement;
  while (element?.shadowRoot?.activeElement) element = element.shadowRoot.activeElement;
  if (!element || element === document.body) return null;

  const parse = (text: string): [number, number, number, number] | null => {
    const match = /rgba?\(([\d.]+),\s*([\d.]+),\s*([\d.]+)(?:,\s*([\d.]+))?\)/.exec(text);
    if (!match) return null;
    return [
      Number(match[1]),
      Number(match[2]),
      Number(match[3]),
      match[4] === undefined ? 1 : Number(match[4]),
    ];
  };
  const luminance = ([r, g, b]: number[]) => {
    const linear = (channel: number) => {
      const value = channel / 255;
      return value <= 0.04045 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
    };
    return 0.2126 * linear(r ?? 0) + 0.7152 * linear(g ?? 0) + 0.0722 * linear(b ?? 0);
  };
  const ratio = (a: number[], b: number[]) => {
    const [x, y] = [luminance(a), luminance(b)];
    return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05);
  };
  // What is painted behind the control: the backgrounds of its ancestors, composited.
  const behind = (start: Element): number[] => {
    const layers: [number, number, number, number][] = [];
    for (
      let node: Node | null = start.parentNode;
      node;
      node = node instanceof ShadowRoot ? node.host : node.parentNode
    ) {
      if (!(node instanceof Element)) continue;
      const colour = parse(getComputedStyle(node).backgroundColor);
      if (colour && colour[3] > 0) {
        layers.push(colour);
        if (colour[3] >= 1) break;
      }
    }
    let result = [255, 255, 255];
    for (const [r, g, b, a] of layers.reverse())
      result = [
        r * a + (result[0] ?? 0) * (1 - a),
        g * a + (result[1] ?? 0) * (1 - a),
        b * a + (result[2] ?? 0) * (1 - a),
      ];
    return result;
  };
  const style = getComputedStyle(element);
  const label =
    element.getAttribute('aria-label') ?? element.textContent?.trim().slice(0, 30) ?? '';
  const control = `${element.tagName.toLowerCase()}.${element.className || '-'} ${label}`.trim();
  const ring =
    style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2
      ? parse(style.outlineColor)
      : null;
  return { control, ringContrast: ring ? ratio(ring, behind(element)) : 1 };
}

/** Contrast of `foreground` over `background`, both CSS rgb()/rgba() texts (alpha over the background). */
export function cssContrast(foreground: string, background: string): number {
  const parse = (text: string) => {
    const match = /rgba?\(([\d.]+),\s*([\d.]+),\s*([\d.]+)(?:,\s*([\d.]+))?\)/.exec(text);
    if (!match) throw new Error(`not a colour: ${text}`);
    return [
      Number(match[1]),
      Number(match[2]),
      Number(match[3]),
      match[4] === undefined ? 1 : Number(match[4]),
    ] as const;
  };
  const [fr, fg, fb, fa] = parse(foreground);
  const [br, bg, bb] = parse(background);
  const painted = [fr * fa + br * (1 - fa), fg * fa + bg * (1 - fa), fb * fa + bb * (1 - fa)];
  const luminance = (channels: number[]) => {
    const linear = (channel: number) => {
      const value = channel / 255;
      return value <= 0.04045 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
    };
    return (
      0.2126 * linear(channels[0] ?? 0) +
      0.7152 * linear(channels[1] ?? 0) +
      0.0722 * linear(channels[2] ?? 0)
    );
  };
  const [x, y] = [luminance(painted), luminance([br, bg, bb])];
  return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05);
}
