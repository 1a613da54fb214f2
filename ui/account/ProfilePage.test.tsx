import { fireEvent, screen, waitFor } from '@testing-library/react';
import toast from 'react-hot-toast';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeWrapperService } from '../test/fakeService';
import { renderWithProviders } from '../test/renderWithProviders';
import ProfilePage from './ProfilePage';
import type { UserRecord } from './storedUser';
import { initialUserState } from './userSlice';

let profile: Partial<UserRecord>;
let refuse: Set<string>;
let service: ReturnType<typeof fakeWrapperService>;

beforeEach(() => {
  localStorage.setItem('token', 'tok');
  localStorage.setItem('userInfo', JSON.stringify({ userid: 7 }));
  profile = { nickname: '', name: '王小明', email: 'old@example.com', avatar: '' };
  refuse = new Set();
  service = fakeWrapperService((path) => {
    if (refuse.has(path)) return { Status: 500, Message: '' };
    if (path === '/api/vip/user_profile') return { Status: 200, UserProfile: profile };
    return { Status: 200 };
  });
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  service.restore();
  localStorage.clear();
  vi.restoreAllMocks();
});

async function renderProfile() {
  const view = renderWithProviders(<ProfilePage onSignOut={vi.fn()} />, {
    preloadedState: { user: { ...initialUserState, userInfo: { userid: 7 } } },
  });
  await screen.findByText('old@example.com');
  return view;
}

const updates = () =>
  service.calls.filter((c) => c.path !== '/api/vip/user_profile').map((c) => [c.path, c.body]);

describe('profile page', () => {
  it('asks for the profile once and shows the name from `name` when `nickname` is empty', async () => {
    await renderProfile();
    expect(screen.getByRole('heading', { name: '王小明' })).toBeInTheDocument();
    expect(screen.getByRole('img', { name: '你的头像' })).toHaveTextContent('王');
    expect(service.calls.filter((c) => c.path === '/api/vip/user_profile')).toHaveLength(1);
  });

  it.each([
    ['a bare base64 JPEG', '/9j/4AAQ', 'data:image/jpeg;base64,/9j/4AAQ'],
    ['a data URL', 'data:image/png;base64,iVBO', 'data:image/png;base64,iVBO'],
  ])('draws %s through the avatar rule', async (_, avatar, src) => {
    profile.avatar = avatar;
    await renderProfile();
    expect(screen.getByAltText('你的头像')).toHaveAttribute('src', src);
  });

  it.each([
    { name: 'the initial of `name`', nickname: '', expected: '王' },
    { name: 'the initial of `nickname` before `name`', nickname: 'amy', expected: 'A' },
    { name: '"U" without a name', nickname: '', plainName: '', expected: 'U' },
    { name: 'an escaped markup character', nickname: '<b>', expected: '&lt;' },
  ])(
    'previews a missing avatar as the grey 50 × 50 SVG with $name, whatever is typed',
    async ({ nickname, plainName, expected }) => {
      profile.nickname = nickname;
      if (plainName !== undefined) profile.name = plainName;
      profile.email = 'old@example.com';
      await renderProfile();
      fireEvent.click(screen.getByRole('button', { name: '编辑' }));
      const preview = () => screen.getByAltText('头像预览');
      const src = preview().getAttribute('src')!;
      const prefix = 'data:image/svg+xml;charset=UTF-8,';
      expect(src.startsWith(prefix)).toBe(true);
      const svg = new DOMParser().parseFromString(
        decodeURIComponent(src.slice(prefix.length)),
        'image/svg+xml',
      );
      const root = svg.documentElement;
      expect([root.getAttribute('width'), root.getAttribute('height')]).toEqual(['50', '50']);
      expect(root.querySelector('rect')!.getAttribute('fill')).toBe('#cccccc');
      const text = root.querySelector('text')!;
      expect(text.textContent).toBe(expected.replace('&lt;', '<'));
      expect(text.getAttribute('fill')).toBe('#ffffff');
      expect(text.getAttribute('font-size')).toBe('24');
      expect(text.getAttribute('text-anchor')).toBe('middle');
      fireEvent.change(screen.getAllByRole('textbox')[0], { target: { value: 'Zed' } });
      expect(preview().getAttribute('src')).toBe(src);
    },
  );

  it('saving without edits sends only the nickname taken from `name`', async () => {
    const success = vi.spyOn(toast, 'success');
    await renderProfile();
    fireEvent.click(screen.getByRole('button', { name: '编辑' }));
    fireEvent.click(screen.getByRole('button', { name: '保存' }));
    expect(success).toHaveBeenCalledWith('个人资料已更新');
    await waitFor(() =>
      expect(updates()).toEqual([['/api/vip/update_nickname', { newNickname: '王小明' }]]),
    );
    expect(screen.queryByRole('button', { name: '保存' })).toBeNull();
  });

  it('sends a chosen avatar as the whole data URL, beside the e-mail change', async () => {
    profile.nickname = '小明';
    await renderProfile();
    fireEvent.click(screen.getByRole('button', { name: '编辑' }));
    const png = new File([new Uint8Array([137, 80, 78, 71])], 'me.png', { type: 'image/png' });
    fireEvent.change(document.getElementById('avatar-upload')!, { target: { files: [png] } });
    // The placeholder shows until the file has been read.
    await waitFor(() =>
      expect(screen.getByAltText('头像预览')).toHaveAttribute(
        'src',
        'data:image/png;base64,iVBORw==',
      ),
    );
    fireEvent.change(screen.getByLabelText('电子邮件'), { target: { value: 'new@example.com' } });
    fireEvent.click(screen.getByRole('button', { name: '保存' }));
    await waitFor(() => expect(updates()).toHaveLength(2));
    expect(updates()).toEqual([
      ['/api/vip/update_avatar', { newAvatar: 'data:image/png;base64,iVBORw==' }],
      ['/api/vip/update_email', { newEmail: 'new@example.com' }],
    ]);
  });

  it('a refused e-mail shows its toast after the success toast; the name is still saved', async () => {
    refuse.add('/api/vip/update_email');
    const success = vi.spyOn(toast, 'success');
    const error = vi.spyOn(toast, 'error');
    const { store } = await renderProfile();
    fireEvent.click(screen.getByRole('button', { name: '编辑' }));
    fireEvent.change(screen.getByLabelText('名称'), { target: { value: '大明' } });
    fireEvent.change(screen.getByLabelText('电子邮件'), { target: { value: 'x@example.com' } });
    fireEvent.click(screen.getByRole('button', { name: '保存' }));
    await waitFor(() => expect(error).toHaveBeenCalledWith('更新电子邮件失败，请稍后重试'));
    const successOrder = success.mock.invocationCallOrder[0];
    const failureOrder = error.mock.invocationCallOrder[error.mock.calls.length - 1];
    expect(successOrder).toBeLessThan(failureOrder);
    await waitFor(() => expect(store.getState().user.userInfo?.nickname).toBe('大明'));
    expect(store.getState().user.userInfo?.email).toBe('old@example.com');
  });

  it('"取消" keeps the edited values on show until the record changes', async () => {
    await renderProfile();
    fireEvent.click(screen.getByRole('button', { name: '编辑' }));
    fireEvent.change(screen.getByLabelText('名称'), { target: { value: '未保存' } });
    fireEvent.click(screen.getByRole('button', { name: '取消' }));
    expect(screen.getByRole('heading', { name: '未保存' })).toBeInTheDocument();
    expect(updates()).toEqual([]);
  });
});
