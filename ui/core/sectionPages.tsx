import { useEffect, useState, type ComponentType } from 'react';
import Loading from './Loading';
import type { Section } from './uiSlice';

// What the main layout shows beside the rail is the section's business: a section registers how
// to load its page here when its module loads, and the layout draws whatever is registered for
// the section that is active. A page's code is fetched the first time its section is shown, so
// start-up carries none of the sections the user has not opened yet.

type PageModule = { default: ComponentType };

interface Registration {
  load: () => Promise<PageModule>;
  /** The page once its code has arrived. */
  page?: ComponentType;
  pending?: Promise<ComponentType>;
}

const pages = new Map<Section, Registration>();

/**
 * Makes `section` show the page `load` brings when it is first active; a later registration
 * replaces an earlier.
 */
export function registerSectionPage(section: Section, load: () => Promise<PageModule>): void {
  pages.set(section, { load });
}

/**
 * Fetches the page of `section` unless it is already here; resolves to nothing when no page is
 * registered. A failed fetch is forgotten, so the next attempt tries again.
 */
export function loadSectionPage(section: Section): Promise<ComponentType | undefined> {
  const entry = pages.get(section);
  if (!entry) return Promise.resolve(undefined);
  if (entry.page) return Promise.resolve(entry.page);
  entry.pending ??= entry.load().then(
    (module) => {
      // Only the registration that asked keeps the page: a newer one may have replaced it.
      entry.page = module.default;
      return module.default;
    },
    (error: unknown) => {
      entry.pending = undefined;
      throw error;
    },
  );
  return entry.pending;
}

/** The page registered for `section` (a placeholder while its code arrives), or nothing while none is. */
export function SectionPage({ section }: { section: Section }) {
  const Page = pages.get(section)?.page;
  const [, setArrived] = useState(0);
  const [failed, setFailed] = useState<Section | null>(null);
  const [attempt, setAttempt] = useState(0);

  useEffect(() => {
    if (Page) return;
    let current = true;
    loadSectionPage(section).then(
      () => current && setArrived((n) => n + 1),
      (error: unknown) => {
        console.error('页面加载失败:', error);
        if (current) setFailed(section);
      },
    );
    return () => {
      current = false;
    };
  }, [section, Page, attempt]);

  if (Page) return <Page />;
  if (!pages.has(section)) return null;
  if (failed === section) {
    const retry = () => {
      setFailed(null);
      setAttempt((n) => n + 1);
    };
    return (
      <div className="flex h-full flex-1 flex-col items-center justify-center gap-2">
        <span>页面加载失败</span>
        <button type="button" className="underline" onClick={retry}>
          重试
        </button>
      </div>
    );
  }
  return <Loading />;
}
