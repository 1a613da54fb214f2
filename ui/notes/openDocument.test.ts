import type { AxiosAdapter } from 'axios';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { http } from '../core/request';
import { makeStore } from '../core/store';
import { openDocument } from './openDocument';

// Opening two documents quickly: the service may answer the first click last.

const previous = http.defaults.adapter;
afterEach(() => {
  http.defaults.adapter = previous;
  vi.restoreAllMocks();
});

function gatedService() {
  const gates = new Map<unknown, () => void>();
  const adapter: AxiosAdapter = (config) => {
    const { view_id } = JSON.parse(String(config.data)) as { view_id: number };
    return new Promise((resolve) => {
      gates.set(view_id, () =>
        resolve({
          data: JSON.stringify({
            Status: 200,
            Document: { view_id, name: `文档${view_id}`, view_content: [] },
          }),
          status: 200,
          statusText: 'OK',
          headers: {},
          config,
        }),
      );
    });
  };
  http.defaults.adapter = adapter;
  return { answer: (id: number) => gates.get(id)!() };
}

describe('opening documents one after another', () => {
  it('the last clicked document is shown even when the first answer comes last', async () => {
    const service = gatedService();
    const store = makeStore();
    const first = store.dispatch(openDocument(1));
    const second = store.dispatch(openDocument(2));
    await vi.waitFor(() => service.answer(2));
    expect(await second).toBe(true);
    await vi.waitFor(() => service.answer(1));
    expect(await first).toBe(false);
    expect(store.getState().ui).toMatchObject({
      activeViewId: 2,
      selectedViewId: 2,
      lastActiveTabByType: { notes: 2 },
      openTabs: [{ id: 2 }, { id: 1 }],
    });
  });
});
