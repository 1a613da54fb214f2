import { lazy, type ComponentType, type LazyExoticComponent } from 'react';

export interface OnDemandPage<P extends object> {
  /** Renders the page; suspends (showing the nearest placeholder) while its code loads. */
  Page: LazyExoticComponent<ComponentType<P>>;
  /** Starts loading the page's code, once, so that a page known to come next is ready sooner. */
  preload: () => void;
}

/**
 * A page whose code is fetched the first time it is needed, or earlier when asked for. The page
 * stays a plain `lazy` component, so what React draws for it is the same component on every
 * render and nothing in it is mounted afresh.
 */
export function onDemandPage<P extends object>(
  load: () => Promise<{ default: ComponentType<P> }>,
): OnDemandPage<P> {
  let loading: Promise<{ default: ComponentType<P> }> | null = null;
  const loadOnce = () =>
    (loading ??= load().catch((error: unknown) => {
      // A failed early fetch is tried again when the page is drawn.
      loading = null;
      throw error;
    }));
  // A failure shows when the page is drawn, through the same path as a load started there.
  return { Page: lazy(loadOnce), preload: () => void loadOnce().catch(() => undefined) };
}
