import { render } from '@testing-library/react';
import type { ReactElement } from 'react';
import { Provider } from 'react-redux';
import { MemoryRouter, useLocation } from 'react-router-dom';
import { makeStore } from '../app/store';
import type { RootState } from '../core/storeTypes';

/** Records every path the router shows, in order. */
function PathRecorder({ into }: { into: string[] }) {
  const { pathname } = useLocation();
  if (into[into.length - 1] !== pathname) into.push(pathname);
  return null;
}

/** Renders under a fresh store and an in-memory router starting at `path`. */
export function renderWithProviders(
  ui: ReactElement,
  { path = '/', preloadedState }: { path?: string; preloadedState?: Partial<RootState> } = {},
) {
  const store = makeStore(preloadedState);
  const paths: string[] = [];
  const result = render(
    <Provider store={store}>
      <MemoryRouter initialEntries={[path]}>
        <PathRecorder into={paths} />
        {ui}
      </MemoryRouter>
    </Provider>,
  );
  return { store, paths, ...result };
}
