import toast from 'react-hot-toast';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { makeStore } from '../app/store';
import { fakeFetch, fakeWrapperService } from '../test/fakeService';
import reducer, {
  decrementTimer,
  initialUserState,
  loadUserInfoFromStorage,
  login,
  resetLoginState,
  resetTimer,
  sendVerificationCode,
} from './userSlice';

const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
let service: ReturnType<typeof fakeWrapperService>;

beforeEach(() => {
  localStorage.clear();
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
  service = fakeWrapperService((path) =>
    path.endsWith('get_model_list')
      ? { Status: 200, Models: [{ model_id: 1 }] }
      : { Status: 200, Providers: [{ provider_id: 2 }] },
  );
});
afterEach(() => {
  service.restore();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const loginReply = { Status: 200, Message: '', token: 'tok-1', userid: 42, extra: 'kept' };

describe('user/login', () => {
  it('stores the sign-in in order and requests the two lists once each', async () => {
    const { calls } = fakeFetch(() => ({ body: loginReply }));
    const success = vi.spyOn(toast, 'success');
    const written: string[] = [];
    const setItem = Storage.prototype.setItem;
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (
      this: Storage,
      key: string,
      value: string,
    ) {
      written.push(key);
      setItem.call(this, key, value);
    });
    const store = makeStore();

    const outcome = await store.dispatch(login({ phone: '13800000000', code: '1234' }));

    expect(outcome.type).toBe('user/login/fulfilled');
    const deviceid = localStorage.getItem('deviceid')!;
    expect(deviceid).toMatch(UUID_V4);
    expect(calls).toEqual([
      {
        path: '/api/vip/login',
        body: { tel: '13800000000', code: '1234', deviceid },
        headers: { 'Content-Type': 'application/json' },
      },
    ]);
    expect(written).toEqual(['deviceid', 'userInfo', 'token', 'deviceid', 'tel']);
    expect(JSON.parse(localStorage.getItem('userInfo')!)).toEqual({
      ...loginReply,
      Phone: '13800000000',
      deviceid,
    });
    expect(localStorage.getItem('token')).toBe('tok-1');
    expect(localStorage.getItem('tel')).toBe('13800000000');
    expect(store.getState().user.userInfo).toEqual(loginReply);
    expect(success).toHaveBeenCalledWith('登录成功');

    await vi.waitFor(() => expect(store.getState().provider.providers).toHaveLength(1));
    await vi.waitFor(() => expect(store.getState().model.models).toHaveLength(1));
    expect(service.calls.map((c) => [c.path, c.body])).toEqual([
      ['/api/vip/lumo_chat/get_model_list', { userid: 42 }],
      ['/api/vip/lumo_chat/get_provider_list', { user_id: 42 }],
    ]);
    expect(service.calls[0].headers.Authorization).toBe('Bearer tok-1');
  });

  const failures = [
    {
      name: 'HTTP 200 with Status 500',
      status: 200,
      body: { Status: 500, Message: '验证码错误' },
      error: '验证码错误',
    },
    {
      name: 'Status as text "200"',
      status: 200,
      body: { Status: '200', token: 't' },
      error: '登录失败',
    },
    { name: 'HTTP 500', status: 500, body: { Message: '' }, error: '登录失败' },
    { name: 'a reply that is not JSON', status: 200, body: '<html>', error: null },
  ];

  it.each(failures)('fails on $name and keeps only the new device id', async (c) => {
    const { calls } = fakeFetch(() => ({ status: c.status, body: c.body }));
    const error = vi.spyOn(toast, 'error');
    const store = makeStore();

    const outcome = await store.dispatch(login({ phone: '13800000000', code: '1' }));

    expect(outcome.type).toBe('user/login/rejected');
    const state = store.getState().user;
    expect(state.loading).toBe(false);
    if (c.error) expect(state.error).toBe(c.error);
    else expect(state.error).toBeTruthy();
    expect(state.userInfo).toBeNull();
    expect(error).toHaveBeenCalledWith('登录失败，请检查验证码或稍后重试');
    expect(Object.keys(localStorage)).toEqual(['deviceid']);
    expect(service.calls).toEqual([]);

    // The next attempt reuses the device id created by the failed one.
    const first = localStorage.getItem('deviceid');
    await store.dispatch(login({ phone: '13800000000', code: '2' }));
    expect(calls.map((call) => (call.body as { deviceid: string }).deviceid)).toEqual([
      first,
      first,
    ]);
  });

  it('reuses a stored device id', async () => {
    localStorage.setItem('deviceid', 'dev-stored');
    const { calls } = fakeFetch(() => ({ body: loginReply }));
    await makeStore().dispatch(login({ phone: '13800000000', code: '1' }));
    expect((calls[0].body as { deviceid: string }).deviceid).toBe('dev-stored');
    expect(JSON.parse(localStorage.getItem('userInfo')!).deviceid).toBe('dev-stored');
  });

  it('shows "登录中..." state while pending', async () => {
    fakeFetch(() => ({ body: loginReply }));
    const store = makeStore();
    const running = store.dispatch(login({ phone: '1', code: '1' }));
    expect(store.getState().user.loading).toBe(true);
    await running;
    expect(store.getState().user.loading).toBe(false);
  });
});

describe('user/sendVerificationCode', () => {
  it('counts any success HTTP status as sent, whatever Status says', async () => {
    const { calls } = fakeFetch(() => ({ body: { Status: 500, Message: 'x' } }));
    const success = vi.spyOn(toast, 'success');
    const store = makeStore();
    const validate = { lot_number: 'abc', pass_token: 'p' };
    const outcome = await store.dispatch(
      sendVerificationCode({ phone: '13800000000', validate_info: validate }),
    );
    expect(outcome.type).toBe('user/sendVerificationCode/fulfilled');
    expect(store.getState().user.isCodeSent).toBe(true);
    expect(success).toHaveBeenCalledWith('验证码已发送');
    expect(calls).toEqual([
      {
        path: '/api/vip/send_login_sms',
        body: { tel: '13800000000', validate_info: validate },
        headers: { 'Content-Type': 'application/json' },
      },
    ]);
  });

  it.each([
    { name: 'HTTP 429 with a message', status: 429, body: { Message: '太频繁' }, error: '太频繁' },
    { name: 'HTTP 500 without one', status: 500, body: {}, error: '发送验证码失败' },
  ])('fails on $name', async ({ status, body, error }) => {
    fakeFetch(() => ({ status, body }));
    const shown = vi.spyOn(toast, 'error');
    localStorage.setItem('token', 'carried-nowhere');
    const store = makeStore({ user: { ...initialUserState, isCodeSent: true } });
    await store.dispatch(sendVerificationCode({ phone: '13800000000', validate_info: {} }));
    expect(store.getState().user).toMatchObject({ loading: false, error, isCodeSent: true });
    expect(shown).toHaveBeenCalledWith('发送验证码失败，请稍后重试');
  });
});

describe('user/loadUserInfoFromStorage', () => {
  it.each([
    { name: 'absent', stored: null, expected: null },
    { name: 'a record', stored: '{"userid":7,"Phone":"1"}', expected: { userid: 7, Phone: '1' } },
    { name: 'text that is not JSON', stored: '{broken', expected: null },
    { name: 'JSON that is not a record', stored: '"text"', expected: null },
  ])('$name', async ({ stored, expected }) => {
    if (stored !== null) localStorage.setItem('userInfo', stored);
    const store = makeStore();
    await store.dispatch(loadUserInfoFromStorage());
    expect(store.getState().user.userInfo).toEqual(expected);
  });
});

describe('login form reducers', () => {
  it('runs the countdown down to zero and no further', () => {
    let s = reducer(initialUserState, resetTimer());
    expect(s.timer).toBe(60);
    for (let i = 0; i < 61; i++) s = reducer(s, decrementTimer());
    expect(s.timer).toBe(0);
  });

  it('resetLoginState clears the form but keeps the user and the error', () => {
    const before = {
      ...initialUserState,
      phone: '1',
      code: '2',
      isCodeSent: true,
      timer: 5,
      loading: true,
      userInfo: { userid: 1 },
      error: 'e',
    };
    expect(reducer(before, resetLoginState())).toEqual({
      ...before,
      phone: '',
      code: '',
      isCodeSent: false,
      timer: 60,
      loading: false,
    });
  });
});
