import { fireEvent, screen, waitFor } from '@testing-library/react';
import toast from 'react-hot-toast';
import { Route, Routes } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { initialUiState } from '../core/uiSlice';
import { initialModelState } from '../models/modelSlice';
import { initialProviderState } from '../models/providerSlice';
import { fakeWrapperService } from '../test/fakeService';
import { renderWithProviders } from '../test/renderWithProviders';
import SettingsSection from './SettingsSection';
import { initialUserState } from './userSlice';

const KEYS = ['userInfo', 'token', 'deviceid', 'tel'];
let refuseLogout: boolean;
let service: ReturnType<typeof fakeWrapperService>;

beforeEach(() => {
  for (const key of KEYS) localStorage.setItem(key, key === 'userInfo' ? '{"userid":1}' : 'v');
  refuseLogout = false;
  service = fakeWrapperService((path) => {
    if (path === '/api/vip/logout' && refuseLogout) return { Status: 500, Message: '' };
    if (path === '/api/vip/user_profile') return { Status: 200, UserProfile: { nickname: '小明' } };
    return { Status: 200, Models: [], Providers: [], ModelTypes: [] };
  });
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  service.restore();
  localStorage.clear();
  vi.restoreAllMocks();
});

function renderSection() {
  return renderWithProviders(
    <Routes>
      <Route path="/" element={<SettingsSection />} />
      <Route path="/login" element={<p>login page</p>} />
    </Routes>,
    {
      preloadedState: {
        user: { ...initialUserState, phone: '13800000000', userInfo: { userid: 1 } },
        ui: {
          ...initialUiState,
          activeSection: 'settings',
          openTabs: [{ id: 'c1', title: 'a chat', type: 'ai', content: [] }],
          activeViewId: 'c1',
        },
        model: { ...initialModelState, models: [{ model_id: 1 } as never] },
        provider: { ...initialProviderState, providers: [{ provider_id: 1 } as never] },
      },
    },
  );
}

async function confirmSignOut() {
  fireEvent.click(await screen.findByRole('button', { name: '退出登录' }));
  expect(screen.getByRole('dialog')).toHaveTextContent('确认退出');
  expect(screen.getByRole('dialog')).toHaveTextContent('您确定要退出登录吗？');
  fireEvent.click(screen.getByRole('button', { name: '确认' }));
  expect(screen.queryByRole('dialog')).toBeNull();
}

describe('settings navigation', () => {
  it('starts at the profile page and switches pages by its four buttons', async () => {
    const { container } = renderSection();
    const ids = [...container.querySelectorAll('nav button')].map((b) => b.id);
    expect(ids).toEqual(['profileTab', 'rechargeTab', 'modelConfigTab', 'providerConfigTab']);
    expect(document.getElementById('profileTab')).toHaveAttribute('aria-current', 'page');
    expect(screen.getByRole('heading', { name: '个人信息' })).toBeInTheDocument();
    fireEvent.click(document.getElementById('rechargeTab')!);
    expect(screen.getByText('此版本暂不提供账户充值功能。')).toBeInTheDocument();
    fireEvent.click(document.getElementById('providerConfigTab')!);
    expect(screen.getByRole('heading', { name: '提供商配置' })).toBeInTheDocument();
    fireEvent.click(document.getElementById('modelConfigTab')!);
    expect(screen.getByRole('heading', { name: '模型配置' })).toBeInTheDocument();
    expect(document.getElementById('profileTab')).not.toHaveAttribute('aria-current');
  });
});

describe('sign-out', () => {
  it('cancel keeps everything', async () => {
    renderSection();
    fireEvent.click(await screen.findByRole('button', { name: '退出登录' }));
    fireEvent.click(screen.getByRole('button', { name: '取消' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(service.calls.some((c) => c.path === '/api/vip/logout')).toBe(false);
  });

  it('removes the keys, resets the slices, closes the tabs and shows "/login"', async () => {
    const { store, paths } = renderSection();
    await confirmSignOut();
    await screen.findByText('login page');
    expect(paths[paths.length - 1]).toBe('/login');
    for (const key of KEYS) expect(localStorage.getItem(key)).toBeNull();
    const state = store.getState();
    expect(state.ui.openTabs).toEqual([]);
    expect(state.ui.activeViewId).toBeNull();
    expect(state.user.userInfo).toBeNull();
    expect(state.user.phone).toBe('');
    expect(state.model.models).toEqual([]);
    expect(state.provider.providers).toEqual([]);
  });

  it('a refused sign-out stays on the page with the keys kept', async () => {
    refuseLogout = true;
    const error = vi.spyOn(toast, 'error');
    const { store, paths } = renderSection();
    await confirmSignOut();
    await waitFor(() => expect(error).toHaveBeenLastCalledWith('退出登录失败，请重试'));
    expect(paths).toEqual(['/']);
    for (const key of KEYS) expect(localStorage.getItem(key)).not.toBeNull();
    expect(store.getState().ui.openTabs).toHaveLength(1);
    expect(console.error).toHaveBeenCalledWith('退出登录失败:', expect.anything());
  });
});
