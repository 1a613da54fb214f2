import { createElement, lazy, type ComponentType } from 'react';

export interface OnDemandPage<P extends object> {
  /** Renders the page; suspends (showing the nearest placeholder) only while its code loads. */
  Page: ComponentType<P>;
  /** Starts loading the page's code, once; a page known to be next is then drawn at once. */
  preload: () => void;
}

/**
 * A page whose code is fetched the first time it is needed. Unlike a bare `lazy` component it
 * can be asked for ahead of time, and once its code is in it renders without suspending, so a
 * page loaded while the one before was still shown never flashes the loading placeholder.
 */
export function onDemandPage<P extends object>(
  load: () => Promise<{ default: ComponentType<P> }>,
): OnDemandPage<P> {
  let loading: Promise<void> | null = null;
  let loaded: ComponentType<P> | null = null;
  const loadOnce = () =>
    (loading ??= load().then(
      (module) => {
        loaded = module.default;
      },
      (error: unknown) => {
        // A failed fetch is tried again the next time the page is needed.
        loading = null;
        throw error;
      },
    ));
  // A failure shows when the page is drawn, through the same path as a load started there.
  const preload = () => void loadOnce().catch(() => undefined);
  const Suspending = lazy(async () => {
    await loadOnce();
    return { default: loaded! };
  });
  const Page = (props: P) => createElement(loaded ?? Suspending, props);
  return { Page, preload };
}
