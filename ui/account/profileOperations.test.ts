import toast from 'react-hot-toast';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { makeStore } from '../app/store';
import { initialModelState } from '../models/modelSlice';
import { initialProviderState } from '../models/providerSlice';
import { fakeWrapperService } from '../test/fakeService';
import {
  fetchUserProfile,
  initialUserState,
  logout,
  updateAvatar,
  updateEmail,
  updateNickname,
} from './userSlice';

const signedIn = { token: 'tok', userid: 42, Phone: '13800000000', deviceid: 'd-1', kept: 'x' };
let refuse: Set<string>;
let service: ReturnType<typeof fakeWrapperService>;

beforeEach(() => {
  localStorage.setItem('token', 'tok');
  localStorage.setItem('deviceid', 'd-1');
  localStorage.setItem('tel', '13800000000');
  localStorage.setItem('userInfo', JSON.stringify(signedIn));
  refuse = new Set();
  service = fakeWrapperService((path) => {
    if (refuse.has(path)) return { Status: 500, Message: '' };
    if (path === '/api/vip/user_profile') {
      return { Status: 200, UserProfile: { nickname: '小明', email: 'm@example.com', level: 3 } };
    }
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

const stored = () => JSON.parse(localStorage.getItem('userInfo') ?? 'null');

describe('user/fetchUserProfile', () => {
  it('overlays the profile on the stored record and keeps every other field', async () => {
    const store = makeStore();
    const outcome = await store.dispatch(fetchUserProfile());
    expect(outcome.type).toBe('user/fetchUserProfile/fulfilled');
    expect(service.calls).toEqual([
      expect.objectContaining({ path: '/api/vip/user_profile', body: {} }),
    ]);
    const expected = { ...signedIn, nickname: '小明', email: 'm@example.com', level: 3 };
    expect(stored()).toEqual(expected);
    expect(store.getState().user.userInfo).toEqual(expected);
  });

  it('leaves record and store alone on failure and shows its toast', async () => {
    refuse.add('/api/vip/user_profile');
    const error = vi.spyOn(toast, 'error');
    const store = makeStore();
    const outcome = await store.dispatch(fetchUserProfile());
    expect(outcome.payload).toBe('服务器错误');
    expect(error).toHaveBeenLastCalledWith('获取用户资料失败，请稍后重试');
    expect(stored()).toEqual(signedIn);
    expect(store.getState().user.userInfo).toBeNull();
  });
});

describe('profile field updates', () => {
  it.each([
    [
      updateNickname,
      '/api/vip/update_nickname',
      'newNickname',
      'nickname',
      '更新昵称失败，请稍后重试',
    ],
    [updateAvatar, '/api/vip/update_avatar', 'newAvatar', 'avatar', '更新头像失败，请稍后重试'],
    [updateEmail, '/api/vip/update_email', 'newEmail', 'email', '更新电子邮件失败，请稍后重试'],
  ] as const)(
    '%o: one field sent, one field stored; failure stores nothing',
    async (op, path, bodyField, field, failure) => {
      const store = makeStore();
      const outcome = await store.dispatch(op('v1'));
      expect(service.calls.map((c) => [c.path, c.body])).toEqual([[path, { [bodyField]: 'v1' }]]);
      expect(outcome.payload).toEqual({ ...signedIn, [field]: 'v1' });
      expect(stored()).toEqual({ ...signedIn, [field]: 'v1' });
      expect(store.getState().user.userInfo).toEqual({ ...signedIn, [field]: 'v1' });

      refuse.add(path);
      const error = vi.spyOn(toast, 'error');
      await store.dispatch(op('v2'));
      expect(error).toHaveBeenLastCalledWith(failure);
      expect(stored()[field]).toBe('v1');
    },
  );

  it('refuses with "未登录" and sends nothing without a token', async () => {
    localStorage.removeItem('token');
    const error = vi.spyOn(toast, 'error');
    const store = makeStore();
    const outcome = await store.dispatch(updateEmail('a@b.cn'));
    expect(outcome.payload).toBe('未登录');
    expect(error).toHaveBeenCalledWith('未登录');
    expect(service.calls).toEqual([]);
  });
});

describe('user/logout', () => {
  it('removes the four keys and resets login fields, models and providers', async () => {
    const success = vi.spyOn(toast, 'success');
    const store = makeStore({
      user: { ...initialUserState, phone: '13800000000', code: '1234', userInfo: signedIn },
      model: { ...initialModelState, models: [{ model_id: 1 } as never] },
      provider: { ...initialProviderState, providers: [{ provider_id: 1 } as never] },
    });
    const outcome = await store.dispatch(logout());
    expect(outcome.type).toBe('user/logout/fulfilled');
    expect(service.calls).toEqual([
      expect.objectContaining({ path: '/api/vip/logout', body: undefined }),
    ]);
    for (const key of ['userInfo', 'token', 'deviceid', 'tel']) {
      expect(localStorage.getItem(key)).toBeNull();
    }
    const state = store.getState();
    expect(state.user.userInfo).toBeNull();
    expect(state.user.phone).toBe('');
    expect(state.user.code).toBe('');
    expect(state.model.models).toEqual([]);
    expect(state.provider.providers).toEqual([]);
    expect(success).toHaveBeenCalledWith('退出登录成功');
  });

  it('removes nothing when the service refuses', async () => {
    refuse.add('/api/vip/logout');
    const error = vi.spyOn(toast, 'error');
    const store = makeStore({ user: { ...initialUserState, userInfo: signedIn } });
    const outcome = await store.dispatch(logout());
    expect(outcome.type).toBe('user/logout/rejected');
    expect(error).toHaveBeenLastCalledWith('退出登录失败，请稍后重试');
    expect(localStorage.getItem('token')).toBe('tok');
    expect(stored()).toEqual(signedIn);
    expect(store.getState().user.userInfo).toEqual(signedIn);
  });
});
