import { describe, expect, it } from 'vitest';
import { makeStore } from '../app/store';
import { recordOrRestore, switchSection } from './sections';
import {
  initialUiState,
  setActiveViewId,
  setLastActiveTabByType,
  type TabEntry,
  type UiState,
} from './uiSlice';

const tab = (id: string | number, type: 'ai' | 'notes'): TabEntry => ({
  id,
  title: String(id),
  type,
  content: [],
});

const tabs = [tab('c1', 'ai'), tab('c2', 'ai'), tab(7, 'notes')];

const ui = (over: Partial<UiState>): UiState => ({ ...initialUiState, openTabs: tabs, ...over });

describe('switching sections by the rail', () => {
  it.each([
    {
      name: 'brings back the remembered open tab of that section',
      from: ui({ activeSection: 'ai', activeViewId: 'c2', lastActiveTabByType: { notes: 7 } }),
      to: 'notes' as const,
      active: 7,
      memory: { notes: 7 },
    },
    {
      name: 'a remembered tab that was closed leaves no tab active',
      from: ui({ activeViewId: 'c2', lastActiveTabByType: { notes: 99 } }),
      to: 'notes' as const,
      active: null,
      memory: { notes: 99 },
    },
    {
      name: 'a remembered id of a tab of the other type is not made active',
      from: ui({ activeSection: 'notes', activeViewId: 7, lastActiveTabByType: { ai: 7 } }),
      to: 'ai' as const,
      active: null,
      memory: { ai: 7 },
    },
    {
      name: 'nothing remembered records null',
      from: ui({ activeViewId: 'c1' }),
      to: 'notes' as const,
      active: null,
      memory: { notes: null },
    },
  ])('$name', ({ from, to, active, memory }) => {
    const store = makeStore({ ui: from });
    store.dispatch(switchSection(to));
    const next = store.getState().ui;
    expect(next.activeSection).toBe(to);
    expect(next.activeViewId).toBe(active);
    expect(next.lastActiveTabByType).toMatchObject(memory);
  });
});

describe('recording and restoring the active tab', () => {
  it.each([
    {
      name: 'records the active tab of the section',
      state: ui({ activeSection: 'ai', activeViewId: 'c1', lastActiveTabByType: { ai: 'c2' } }),
      actions: [setLastActiveTabByType({ ai: 'c1' })],
    },
    {
      name: 'records in settings too',
      state: ui({ activeSection: 'settings', activeViewId: 7 }),
      actions: [setLastActiveTabByType({ settings: 7 })],
    },
    {
      name: 'does nothing when the memory already holds the active tab',
      state: ui({ activeViewId: 'c1', lastActiveTabByType: { ai: 'c1' } }),
      actions: [],
    },
    {
      name: 'restores the remembered tab while none is active',
      state: ui({ activeSection: 'notes', lastActiveTabByType: { notes: 7 } }),
      actions: [setActiveViewId(7)],
    },
    {
      name: 'does not restore a closed tab',
      state: ui({ activeSection: 'notes', lastActiveTabByType: { notes: 8 } }),
      actions: [],
    },
    {
      name: 'does not restore a tab of another type',
      state: ui({ activeSection: 'ai', lastActiveTabByType: { ai: 7 } }),
      actions: [],
    },
    {
      name: 'a tab chosen by the user stays active',
      state: ui({ activeSection: 'ai', activeViewId: 'c2', lastActiveTabByType: { ai: 'c1' } }),
      actions: [setLastActiveTabByType({ ai: 'c2' })],
    },
  ])('$name', ({ state, actions }) => {
    expect(recordOrRestore(state)).toEqual(actions);
  });
});
