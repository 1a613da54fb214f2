import type { UnknownAction } from '@reduxjs/toolkit';
import { describe, expect, it } from 'vitest';
import reducer, {
  addTab,
  closeAllTabs,
  closeLeftTabs,
  closeOtherTabs,
  closeRightTabs,
  closeTab,
  initialUiState,
  setActiveSection,
  setLastActiveTabByType,
  toggleSidebar,
  updateTabContent,
  updateTabIcon,
  updateTabTitle,
  type TabEntry,
  type UiState,
} from './uiSlice';

const ai = (id: string | number, title = `chat ${id}`): TabEntry => ({
  id,
  title,
  type: 'ai',
  content: [],
  model_type: 'openai',
});
const note = (id: string | number): TabEntry => ({
  id,
  title: `page ${id}`,
  type: 'notes',
  content: [],
});

// Tabs a1, n1, a2, n2 (display order), a2 active, memory ai → a2, notes → n2.
const fixture = (over: Partial<UiState> = {}): UiState => ({
  ...initialUiState,
  openTabs: [ai('a1'), note(1), ai('a2'), note(2)],
  activeViewId: 'a2',
  lastActiveTabByType: { ai: 'a2', notes: 2 },
  ...over,
});

const ids = (s: UiState) => s.openTabs.map((t) => t.id);

interface Case {
  name: string;
  start?: UiState;
  action: UnknownAction;
  tabs: (string | number)[];
  active: string | number | null;
  memory?: Record<string, string | number | null>;
}

const cases: Case[] = [
  {
    name: 'addTab appends a new id',
    action: addTab(ai('a3')),
    tabs: ['a1', 1, 'a2', 2, 'a3'],
    active: 'a2',
  },
  {
    name: 'addTab ignores an open id',
    action: addTab(ai('a1', 'renamed')),
    tabs: ['a1', 1, 'a2', 2],
    active: 'a2',
  },
  {
    name: 'addTab keeps 1 and "1" apart',
    action: addTab(ai('1')),
    tabs: ['a1', 1, 'a2', 2, '1'],
    active: 'a2',
  },
  {
    name: 'closeTab of the active tab clears it and remembers the last of its type',
    action: closeTab('a2'),
    tabs: ['a1', 1, 2],
    active: null,
    memory: { ai: 'a1', notes: 2 },
  },
  {
    name: 'closeTab of the last remembered notes tab remembers the rightmost other',
    start: fixture({ openTabs: [note(1), note(2), note(3), ai('a1')], activeViewId: 2 }),
    action: closeTab(2),
    tabs: [1, 3, 'a1'],
    active: null,
    memory: { ai: 'a2', notes: 3 },
  },
  {
    name: 'closeTab of the only tab of a type remembers null',
    start: fixture({ openTabs: [ai('a2'), note(1)], lastActiveTabByType: { ai: 'a2' } }),
    action: closeTab('a2'),
    tabs: [1],
    active: null,
    memory: { ai: null },
  },
  {
    name: 'closeTab of an inactive, unremembered tab',
    action: closeTab('a1'),
    tabs: [1, 'a2', 2],
    active: 'a2',
    memory: { ai: 'a2', notes: 2 },
  },
  {
    name: 'closeTab of an unknown id',
    action: closeTab('zz'),
    tabs: ['a1', 1, 'a2', 2],
    active: 'a2',
  },
  {
    name: 'closeAllTabs keeps the memory',
    action: closeAllTabs(),
    tabs: [],
    active: null,
    memory: { ai: 'a2', notes: 2 },
  },
  {
    name: 'closeLeftTabs on the first tab does nothing',
    action: closeLeftTabs('a1'),
    tabs: ['a1', 1, 'a2', 2],
    active: 'a2',
  },
  {
    name: 'closeLeftTabs closing the active tab',
    action: closeLeftTabs(2),
    tabs: [2],
    active: null,
    memory: { ai: 'a2', notes: 2 },
  },
  {
    name: 'closeLeftTabs keeping the active tab',
    action: closeLeftTabs('a2'),
    tabs: ['a2', 2],
    active: 'a2',
  },
  {
    name: 'closeLeftTabs of an unknown id',
    action: closeLeftTabs('zz'),
    tabs: ['a1', 1, 'a2', 2],
    active: 'a2',
  },
  {
    name: 'closeRightTabs on the last tab does nothing',
    action: closeRightTabs(2),
    tabs: ['a1', 1, 'a2', 2],
    active: 'a2',
  },
  {
    name: 'closeRightTabs closing the active tab',
    action: closeRightTabs(1),
    tabs: ['a1', 1],
    active: null,
    memory: { ai: 'a2', notes: 2 },
  },
  {
    name: 'closeRightTabs of an unknown id',
    action: closeRightTabs('zz'),
    tabs: ['a1', 1, 'a2', 2],
    active: 'a2',
  },
  {
    name: 'closeOtherTabs makes an inactive tab active',
    action: closeOtherTabs(1),
    tabs: [1],
    active: 1,
    memory: { ai: 'a2', notes: 2 },
  },
  {
    name: 'closeOtherTabs with an unknown id closes everything yet names it active',
    action: closeOtherTabs('zz'),
    tabs: [],
    active: 'zz',
  },
  {
    name: 'closeTab of a remembered but inactive tab moves the memory to the rightmost of its type',
    action: closeTab(2),
    tabs: ['a1', 1, 'a2'],
    active: 'a2',
    memory: { ai: 'a2', notes: 1 },
  },
  {
    name: 'closeTab compares ids strictly: "2" is not 2',
    action: closeTab('2'),
    tabs: ['a1', 1, 'a2', 2],
    active: 'a2',
    memory: { ai: 'a2', notes: 2 },
  },
  {
    name: 'closeRightTabs keeping the active tab',
    action: closeRightTabs('a2'),
    tabs: ['a1', 1, 'a2'],
    active: 'a2',
    memory: { ai: 'a2', notes: 2 },
  },
  {
    name: 'closeLeftTabs leaves an active id that names no tab alone',
    start: fixture({ activeViewId: 'gone' }),
    action: closeLeftTabs('a2'),
    tabs: ['a2', 2],
    active: 'gone',
  },
  {
    name: 'closeRightTabs leaves an active id that names no tab alone',
    start: fixture({ activeViewId: 'gone' }),
    action: closeRightTabs('a1'),
    tabs: ['a1'],
    active: 'gone',
  },
  {
    name: 'setLastActiveTabByType merges',
    action: setLastActiveTabByType({ notes: null, chats: 'a1' }),
    tabs: ['a1', 1, 'a2', 2],
    active: 'a2',
    memory: { ai: 'a2', notes: null, chats: 'a1' },
  },
];

describe('tab reducers', () => {
  it.each(cases)('$name', ({ start, action, tabs, active, memory }) => {
    const next = reducer(start ?? fixture(), action);
    expect(ids(next)).toEqual(tabs);
    expect(next.activeViewId).toBe(active);
    if (memory) expect(next.lastActiveTabByType).toEqual(memory);
  });

  it('addTab does not change the open tab', () => {
    const next = reducer(fixture(), addTab({ ...ai('a1', 'new'), content: [1] }));
    expect(next.openTabs[0]).toEqual(ai('a1'));
  });

  it('updates content, title and icon of one tab, ignoring unknown ids', () => {
    let s = reducer(fixture(), updateTabContent({ id: 2, content: [{ type: 'p' }] }));
    s = reducer(s, updateTabTitle({ id: 'a1', newTitle: '新标题' }));
    s = reducer(s, updateTabIcon({ id: 'a1', model_type: 'qwen' }));
    s = reducer(s, updateTabTitle({ id: 'zz', newTitle: 'x' }));
    expect(s.openTabs[3].content).toEqual([{ type: 'p' }]);
    expect(s.openTabs[0]).toMatchObject({ title: '新标题', model_type: 'qwen' });
    expect(ids(s)).toEqual(['a1', 1, 'a2', 2]);
  });
});

describe('frame setters', () => {
  it('starts with the documented values', () => {
    expect(reducer(undefined, { type: '@@init' })).toEqual({
      sidebarWidth: 310,
      activeViewId: null,
      isDragging: false,
      selectedViewId: null,
      isMaximized: false,
      activeSection: 'ai',
      openTabs: [],
      lastActiveTabByType: {},
      isSidebarCollapsed: false,
    });
  });

  it('toggles the sidebar and sets the section', () => {
    let s = reducer(initialUiState, toggleSidebar());
    expect(s.isSidebarCollapsed).toBe(true);
    s = reducer(s, toggleSidebar());
    expect(s.isSidebarCollapsed).toBe(false);
    expect(reducer(s, setActiveSection('notes')).activeSection).toBe('notes');
  });
});
