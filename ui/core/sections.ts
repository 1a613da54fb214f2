import type { UnknownAction } from '@reduxjs/toolkit';
import type { AppDispatch, RootState } from './storeTypes';
import {
  setActiveSection,
  setActiveViewId,
  setLastActiveTabByType,
  type TabType,
  type UiState,
} from './uiSlice';

/** Whether `id` names an open tab of `type`. */
function isOpenTab(ui: UiState, id: unknown, type: string): boolean {
  return id !== undefined && id !== null && ui.openTabs.some((t) => t.id === id && t.type === type);
}

/**
 * Switches to the "ai" or "notes" section by the rail, bringing back the tab last shown there
 * when it is still open.
 */
export function switchSection(section: TabType) {
  return (dispatch: AppDispatch, getState: () => RootState) => {
    const { ui } = getState();
    const remembered = ui.lastActiveTabByType[section];
    dispatch(setActiveViewId(isOpenTab(ui, remembered, section) ? remembered! : null));
    dispatch(setActiveSection(section));
    dispatch(setLastActiveTabByType({ [section]: remembered ?? null }));
  };
}

/**
 * What the main layout does after each change of the section, the active tab or the memory:
 * remember the active tab for the section, or, while no tab is active, make the remembered one
 * active again when it is still open in that section.
 */
export function recordOrRestore(ui: UiState): UnknownAction[] {
  const section = ui.activeSection;
  const active = ui.activeViewId;
  const remembered = ui.lastActiveTabByType[section];
  const actions: UnknownAction[] = [];
  if (active !== null && remembered !== active) {
    actions.push(setLastActiveTabByType({ [section]: active }));
  }
  if (active === null && isOpenTab(ui, remembered, section)) {
    actions.push(setActiveViewId(remembered));
  }
  return actions;
}
