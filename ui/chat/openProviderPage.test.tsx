import { screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import SettingsSection from '../account/SettingsSection';
import { useAppSelector } from '../core/hooks';
import { renderWithProviders } from '../test/renderWithProviders';
import { useOpenProviderPage } from './openProviderPage';
import { chatPreload } from './testing/chatState';
import { fakeWrapperService } from '../test/fakeService';

let service: ReturnType<typeof fakeWrapperService>;
beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  service = fakeWrapperService(() => ({ Status: 200, Providers: [], Models: [], ModelTypes: [] }));
});
afterEach(() => {
  service.restore();
  vi.restoreAllMocks();
});

// The section switch as the main layout does it: settings replace the chat page.
function Sections() {
  const section = useAppSelector((s) => s.ui.activeSection);
  const open = useOpenProviderPage();
  return section === 'settings' ? (
    <SettingsSection />
  ) : (
    <button type="button" onClick={open}>
      去
    </button>
  );
}

describe('one click to the provider page', () => {
  it('shows the settings at the provider page and closes the model picker', async () => {
    const { store } = renderWithProviders(<Sections />, {
      preloadedState: chatPreload({ isModelDialogOpen: true }),
    });
    await userEvent.setup().click(screen.getByRole('button', { name: '去' }));
    expect(await screen.findByRole('heading', { name: '提供商配置' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '提供商配置' })).toHaveAttribute(
      'aria-current',
      'page',
    );
    expect(store.getState().chat.isModelDialogOpen).toBe(false);
    expect(store.getState().ui.activeSection).toBe('settings');
  });
});
