// Work that must reach the service before the session or the window ends, such as document
// saves still waiting for their timer. Features register it here; sign-out and the close
// button wait for it, so the kernel needs to know no feature.

type PendingWork = () => Promise<unknown>;

/** How long leaving waits for the registered work at most: a hung service must not keep the
 * window open. */
const LEAVE_WAIT_MS = 5000;

const registered = new Set<PendingWork>();

/** Registers work to finish before leaving; returns its removal. */
export function beforeLeaving(work: PendingWork): () => void {
  registered.add(work);
  return () => registered.delete(work);
}

/** Runs all registered work and waits until it settles or `limitMs` has passed. */
export async function finishBeforeLeaving(limitMs = LEAVE_WAIT_MS): Promise<void> {
  const all = Promise.allSettled([...registered].map((work) => work()));
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<void>((resolve) => {
    timer = setTimeout(resolve, limitMs);
  });
  await Promise.race([all, limit]);
  clearTimeout(timer);
}
