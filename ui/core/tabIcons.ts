import type { ComponentType } from 'react';
import type { TabEntry, TabType } from './uiSlice';

// The icon a tab shows is its section's business: a section registers a component here when
// its module loads, and the tab bar draws whatever is registered for the tab's type.

export type TabIconComponent = ComponentType<{ tab: TabEntry }>;

const icons = new Map<TabType, TabIconComponent>();

/** Makes tabs of `type` show `icon`; a later registration replaces an earlier. */
export function registerTabIcon(type: TabType, icon: TabIconComponent): void {
  icons.set(type, icon);
}

/** The icon registered for tabs of `type`, if any. */
export function tabIconFor(type: TabType): TabIconComponent | undefined {
  return icons.get(type);
}
