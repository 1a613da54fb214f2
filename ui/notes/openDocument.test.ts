import { afterEach, describe, expect, it, vi } from 'vitest';
import { makeStore } from '../app/store';
import { deferred, type Deferred } from '../test/deferred';
import { fakeWrapperService } from '../test/fakeService';
import { openDocument } from './openDocument';

// Opening two documents quickly: the service may answer the first click last.

let service: ReturnType<typeof fakeWrapperService> | undefined;
afterEach(() => {
  service?.restore();
  vi.restoreAllMocks();
});

/** Holds each document's answer back until the test lets it through. */
function gatedService() {
  const gates = new Map<number, Deferred<unknown>>();
  service = fakeWrapperService((_, body) => {
    const { view_id } = body as { view_id: number };
    const gate = deferred<unknown>();
    gates.set(view_id, gate);
    return gate.promise;
  });
  return {
    answer: (id: number) =>
      gates.get(id)!.resolve({
        Status: 200,
        Document: { view_id: id, name: `文档${id}`, view_content: [] },
      }),
  };
}

describe('opening documents one after another', () => {
  it('the last clicked document is shown even when the first answer comes last', async () => {
    const gated = gatedService();
    const store = makeStore();
    const first = store.dispatch(openDocument(1));
    const second = store.dispatch(openDocument(2));
    await vi.waitFor(() => gated.answer(2));
    expect(await second).toBe(true);
    await vi.waitFor(() => gated.answer(1));
    expect(await first).toBe(false);
    expect(store.getState().ui).toMatchObject({
      activeViewId: 2,
      selectedViewId: 2,
      lastActiveTabByType: { notes: 2 },
      openTabs: [{ id: 2 }, { id: 1 }],
    });
  });
});
