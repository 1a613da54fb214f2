import { createSlice, type PayloadAction } from '@reduxjs/toolkit';

export type Section = 'ai' | 'notes' | 'settings';
export type TabId = string | number;
export type TabType = 'ai' | 'notes';

/** A notes tab holds its document as stored: nodes, or a text that opens as HTML. */
export type TabContent = unknown[] | string;

export interface TabEntry {
  id: TabId;
  title: string;
  type: TabType;
  content: TabContent;
  model_type?: string;
}

export interface UiState {
  sidebarWidth: number;
  activeViewId: TabId | null;
  isDragging: boolean;
  selectedViewId: TabId | null;
  isMaximized: boolean;
  activeSection: Section;
  openTabs: TabEntry[];
  lastActiveTabByType: Record<string, TabId | null>;
  isSidebarCollapsed: boolean;
}

export const initialUiState: UiState = {
  sidebarWidth: 310,
  activeViewId: null,
  isDragging: false,
  selectedViewId: null,
  isMaximized: false,
  activeSection: 'ai',
  openTabs: [],
  lastActiveTabByType: {},
  isSidebarCollapsed: false,
};

/** Clears the active id when its tab is among the `removed` ones. */
function dropTabs(state: UiState, removed: TabEntry[]) {
  if (removed.some((t) => t.id === state.activeViewId)) state.activeViewId = null;
}

const uiSlice = createSlice({
  name: 'ui',
  initialState: initialUiState,
  reducers: {
    setSidebarWidth(state, action: PayloadAction<number>) {
      state.sidebarWidth = action.payload;
    },
    setActiveViewId(state, action: PayloadAction<TabId | null>) {
      state.activeViewId = action.payload;
    },
    setIsDragging(state, action: PayloadAction<boolean>) {
      state.isDragging = action.payload;
    },
    setSelectedViewId(state, action: PayloadAction<TabId | null>) {
      state.selectedViewId = action.payload;
    },
    setIsMaximized(state, action: PayloadAction<boolean>) {
      state.isMaximized = action.payload;
    },
    setActiveSection(state, action: PayloadAction<Section>) {
      state.activeSection = action.payload;
    },
    toggleSidebar(state) {
      state.isSidebarCollapsed = !state.isSidebarCollapsed;
    },

    addTab(state, action: PayloadAction<TabEntry>) {
      if (!state.openTabs.some((t) => t.id === action.payload.id)) {
        state.openTabs.push(action.payload);
      }
    },
    closeTab(state, action: PayloadAction<TabId>) {
      const id = action.payload;
      const index = state.openTabs.findIndex((t) => t.id === id);
      if (index < 0) return;
      const { type } = state.openTabs[index];
      state.openTabs.splice(index, 1);
      if (state.activeViewId === id) state.activeViewId = null;
      if (state.lastActiveTabByType[type] === id) {
        const sameType = state.openTabs.filter((t) => t.type === type);
        state.lastActiveTabByType[type] = sameType.length ? sameType[sameType.length - 1].id : null;
      }
    },
    closeAllTabs(state) {
      state.openTabs = [];
      state.activeViewId = null;
    },
    closeLeftTabs(state, action: PayloadAction<TabId>) {
      const index = state.openTabs.findIndex((t) => t.id === action.payload);
      if (index > 0) dropTabs(state, state.openTabs.splice(0, index));
    },
    closeRightTabs(state, action: PayloadAction<TabId>) {
      const index = state.openTabs.findIndex((t) => t.id === action.payload);
      if (index >= 0) dropTabs(state, state.openTabs.splice(index + 1));
    },
    closeOtherTabs(state, action: PayloadAction<TabId>) {
      state.openTabs = state.openTabs.filter((t) => t.id === action.payload);
      state.activeViewId = action.payload;
    },
    setLastActiveTabByType(state, action: PayloadAction<Record<string, TabId | null>>) {
      Object.assign(state.lastActiveTabByType, action.payload);
    },
    updateTabContent(state, action: PayloadAction<{ id: TabId; content: TabContent }>) {
      const tab = state.openTabs.find((t) => t.id === action.payload.id);
      if (tab) tab.content = action.payload.content;
    },
    updateTabTitle(state, action: PayloadAction<{ id: TabId; newTitle: string }>) {
      const tab = state.openTabs.find((t) => t.id === action.payload.id);
      if (tab) tab.title = action.payload.newTitle;
    },
    updateTabIcon(state, action: PayloadAction<{ id: TabId; model_type: string }>) {
      const tab = state.openTabs.find((t) => t.id === action.payload.id);
      if (tab) tab.model_type = action.payload.model_type;
    },
  },
});

export const {
  setSidebarWidth,
  setActiveViewId,
  setIsDragging,
  setSelectedViewId,
  setIsMaximized,
  setActiveSection,
  toggleSidebar,
  addTab,
  closeTab,
  closeAllTabs,
  closeLeftTabs,
  closeRightTabs,
  closeOtherTabs,
  setLastActiveTabByType,
  updateTabContent,
  updateTabTitle,
  updateTabIcon,
} = uiSlice.actions;

export default uiSlice.reducer;
