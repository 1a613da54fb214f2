import toast, { Toaster } from 'react-hot-toast';
import { vi } from 'vitest';
import { initialUserState } from '../../account/userSlice';
import type { RootState } from '../../core/storeTypes';
import { renderWithProviders } from '../../test/renderWithProviders';
import ProviderConfigPage from '../ProviderConfigPage';

/**
 * The provider page with its toasts, for a signed-in user (`preloadedState` adds to that);
 * `success` and `error` spy on the toasts shown.
 */
export function renderProviderPage(preloadedState: Partial<RootState> = {}) {
  const success = vi.spyOn(toast, 'success');
  const error = vi.spyOn(toast, 'error');
  const view = renderWithProviders(
    <>
      <Toaster />
      <ProviderConfigPage />
    </>,
    {
      preloadedState: {
        user: { ...initialUserState, userInfo: { userid: 42 } },
        ...preloadedState,
      },
    },
  );
  return { ...view, success, error };
}
