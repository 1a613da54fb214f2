import type { AppDispatch } from './storeTypes';
import type { Section, TabId } from './uiSlice';

// The sections' own operations that the frame starts: list loads, bringing a tab's item back,
// a new item from the tab bar. Each section registers its operations here when its module
// loads, so the frame starts them without knowing the section.

export interface SectionHooks {
  /** Requests the section's lists again. */
  loadLists(dispatch: AppDispatch): void;
  /** Brings back the item of one of the section's tabs when the user picks the tab. */
  loadItem(dispatch: AppDispatch, id: TabId): void;
  /** Starts a new item with its defaults, for sections that make one from the tab bar. */
  createItem?(dispatch: AppDispatch): void;
}

const registered = new Map<Section, SectionHooks>();

/** Makes the frame start `hooks` for `section`; a later registration replaces an earlier. */
export function registerSection(section: Section, hooks: SectionHooks): void {
  registered.set(section, hooks);
}

export const sectionOperations = {
  /** Requests the lists of `section` again. */
  loadLists(dispatch: AppDispatch, section: Section) {
    registered.get(section)?.loadLists(dispatch);
  },
  /** Loads the item behind a tab of `section`. */
  loadItem(dispatch: AppDispatch, section: Section, id: TabId) {
    registered.get(section)?.loadItem(dispatch, id);
  },
  /** Starts a new item of `section`. */
  createItem(dispatch: AppDispatch, section: Section) {
    registered.get(section)?.createItem?.(dispatch);
  },
};
