import type { ComponentType } from 'react';
import type { Section } from './uiSlice';

// What the main layout shows beside the rail is the section's business: a section registers its
// page here when its module loads, and the layout draws whatever is registered for the section
// that is active.

const pages = new Map<Section, ComponentType>();

/** Makes `section` show `page` while it is active; a later registration replaces an earlier. */
export function registerSectionPage(section: Section, page: ComponentType): void {
  pages.set(section, page);
}

/** The page registered for `section`, or nothing while none is. */
export function SectionPage({ section }: { section: Section }) {
  const Page = pages.get(section);
  return Page ? <Page /> : null;
}
