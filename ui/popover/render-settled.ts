/** What a Lit element shows of its update cycle. */
interface UpdatingElement {
  readonly isUpdatePending: boolean;
  readonly updateComplete: Promise<unknown>;
}

function isUpdating(node: Element): node is Element & UpdatingElement {
  return 'isUpdatePending' in node && (node as Partial<UpdatingElement>).isUpdatePending === true;
}

/** Every element under `root`, inside shadow roots too, that has an update waiting. */
function pendingUpdates(root: Element): Promise<unknown>[] {
  const pending: Promise<unknown>[] = [];
  const visit = (element: Element): void => {
    if (isUpdating(element)) pending.push(element.updateComplete);
    for (const child of element.children) visit(child);
    if (element.shadowRoot) for (const child of element.shadowRoot.children) visit(child);
  };
  visit(root);
  return pending;
}

// Each round lets one level of nested elements render; pages are a few levels deep.
const MAX_ROUNDS = 10;

/**
 * Resolves once the elements under `root` have rendered what their updates asked for. Waits on
 * promises only, no timers or frames, so it also settles in a hidden page, where frames stop.
 */
export async function renderSettled(root: Element): Promise<void> {
  for (let round = 0; round < MAX_ROUNDS; round++) {
    const pending = pendingUpdates(root);
    if (pending.length === 0) return;
    await Promise.all(pending);
  }
}
