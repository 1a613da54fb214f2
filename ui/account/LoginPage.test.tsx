import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import toast from 'react-hot-toast';
import { Route, Routes } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeFetch, fakeWrapperService } from '../test/fakeService';
import { renderWithProviders } from '../test/renderWithProviders';
import type { CaptchaConfig, CaptchaObject } from './captcha';
import LoginPage from './LoginPage';

// A stand-in for the captcha SDK: records the calls and lets the test pass the captcha.
function installCaptcha() {
  const sdk = {
    config: null as CaptchaConfig | null,
    inits: 0,
    mountedAt: '',
    shown: 0,
    validate: null as unknown,
    ready: () => {},
    success: () => {},
    pass(result: unknown = { lot_number: 'lot', pass_token: 'pass' }) {
      sdk.validate = result;
      act(() => sdk.success());
    },
  };
  const captcha: CaptchaObject = {
    appendTo(selector) {
      sdk.mountedAt = selector;
      return captcha;
    },
    onReady(cb) {
      sdk.ready = cb;
      return captcha;
    },
    onSuccess(cb) {
      sdk.success = cb;
      return captcha;
    },
    showCaptcha() {
      sdk.shown += 1;
    },
    getValidate: () => sdk.validate,
  };
  window.initGeetest4 = (config, handler) => {
    sdk.inits += 1;
    sdk.config = config;
    handler(captcha);
  };
  return sdk;
}

let service: ReturnType<typeof fakeWrapperService>;

beforeEach(() => {
  localStorage.clear();
  vi.spyOn(console, 'log').mockImplementation(() => {});
  service = fakeWrapperService((path) =>
    path.endsWith('get_model_list') ? { Status: 200, Models: [] } : { Status: 200, Providers: [] },
  );
});
afterEach(() => {
  service.restore();
  delete window.initGeetest4;
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.useRealTimers();
  toast.remove();
});

function renderLogin() {
  return renderWithProviders(
    <Routes>
      <Route path="/login" element={<LoginPage />} />
      <Route path="/" element={<p>main</p>} />
    </Routes>,
    { path: '/login' },
  );
}

const phoneField = () => screen.getByPlaceholderText('请输入手机号');
const codeField = () => screen.getByPlaceholderText('请输入验证码');
const typeInto = (field: HTMLElement, value: string) =>
  fireEvent.change(field, { target: { value } });

describe('the form', () => {
  it('shows the card and mounts the captcha with its configuration', () => {
    const sdk = installCaptcha();
    renderLogin();
    expect(screen.getByAltText('Tessaro Logo')).toHaveAttribute('src', '/tessaro.png');
    expect(screen.getByText('欢迎来到Tessaro')).toBeInTheDocument();
    expect(screen.getByText('未注册将自动创建Tessaro账号')).toBeInTheDocument();
    expect(document.getElementById('captcha')).toHaveClass('captcha-container');
    expect(sdk.inits).toBe(1);
    expect(sdk.mountedAt).toBe('#captcha');
    expect(sdk.config).toMatchObject({ language: 'zho', product: 'bind', protocol: 'https://' });
    expect(sdk.config!.captchaId).toMatch(/^[0-9a-f]{32}$/);
    sdk.ready();
    expect(console.log).toHaveBeenCalledWith('验证码准备就绪');
  });

  it.each([' 1380000000', '1380000000', '138000000000', '1380000000a', ''])(
    'refuses the phone number "%s"',
    async (phone) => {
      const sdk = installCaptcha();
      const { store } = renderLogin();
      typeInto(phoneField(), phone);
      fireEvent.click(screen.getByText('获取验证码'));
      expect(await screen.findByText('请输入有效的手机号')).toBeInTheDocument();
      expect(sdk.shown).toBe(0);
      expect(store.getState().user.timer).toBe(0);
    },
  );

  it('asks to wait while the captcha has not handed over its object', () => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    const { store } = renderLogin();
    typeInto(phoneField(), '13800000000');
    fireEvent.click(screen.getByText('获取验证码'));
    expect(alert).toHaveBeenCalledWith('请等待验证码初始化完成');
    expect(store.getState().user.timer).toBe(60);
  });

  it.each([
    { name: 'without a passed captcha', passed: false, code: '1234', warning: '请完成验证码验证' },
    { name: 'with an empty code', passed: true, code: '', warning: '请输入验证码' },
  ])('refuses to sign in $name', async ({ passed, code, warning }) => {
    const sdk = installCaptcha();
    const { calls } = fakeFetch(() => ({ body: {} }));
    renderLogin();
    if (passed) sdk.validate = { ok: true };
    typeInto(codeField(), code);
    fireEvent.click(screen.getByText('登录'));
    expect(await screen.findByText(warning)).toBeInTheDocument();
    expect(calls).toEqual([]);
  });
});

describe('requesting a code', () => {
  it('sends the captcha result with the phone held at that moment, then counts down', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    const sdk = installCaptcha();
    const { calls } = fakeFetch(() => ({ body: { Status: 200 } }));
    const { store } = renderLogin();
    typeInto(phoneField(), '13800000000');
    fireEvent.click(screen.getByText('获取验证码'));
    expect(sdk.shown).toBe(1);

    typeInto(phoneField(), '13900000000');
    sdk.pass({ token: 'v' });
    await waitFor(() => expect(store.getState().user.isCodeSent).toBe(true));
    expect(calls[0].body).toEqual({ tel: '13900000000', validate_info: { token: 'v' } });

    const button = screen.getByText('倒计时 60s');
    expect(button).toBeDisabled();
    expect(button).toHaveClass('opacity-50', 'cursor-not-allowed');
    act(() => {
      vi.advanceTimersByTime(1000);
    });
    expect(screen.getByText('倒计时 59s')).toBeDisabled();
    act(() => {
      for (let i = 0; i < 59; i++) vi.advanceTimersByTime(1000);
    });
    expect(store.getState().user.timer).toBe(0);
    const again = screen.getByText('获取验证码');
    expect(again).toBeEnabled();

    // Once a code was sent, a new click restarts the countdown before the captcha is passed.
    fireEvent.click(again);
    expect(screen.getByText('倒计时 60s')).toBeDisabled();
    expect(sdk.shown).toBe(2);
  });

  it.each([
    { name: 'an empty number', phone: '', counting: false, warning: '请输入有效的手机号' },
    { name: 'ten digits', phone: '1380000000', counting: false, warning: '请输入有效的手机号' },
    { name: 'a running countdown', phone: '13800000000', counting: true, warning: null },
  ])(
    'a captcha passed without the get-code button runs its checks: $name sends nothing',
    async ({ phone, counting, warning }) => {
      vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
      const sdk = installCaptcha();
      const { calls } = fakeFetch(() => ({ body: { Status: 200 } }));
      const { store } = renderLogin();
      typeInto(phoneField(), phone);
      if (counting) {
        // A code requested the usual way; its countdown is running.
        fireEvent.click(screen.getByText('获取验证码'));
        sdk.pass();
        await waitFor(() => expect(store.getState().user.isCodeSent).toBe(true));
        act(() => {
          vi.advanceTimersByTime(3000);
        });
        calls.length = 0;
      }
      const timerBefore = store.getState().user.timer;
      // The captcha box clicked by itself: the SDK passes without showCaptcha from the page.
      sdk.pass();
      if (warning) expect(await screen.findByText(warning)).toBeInTheDocument();
      await act(async () => {});
      expect(calls).toEqual([]);
      expect(store.getState().user.timer).toBe(timerBefore);
    },
  );

  it('a captcha passed by itself with a valid number and no countdown sends the code', async () => {
    const sdk = installCaptcha();
    const { calls } = fakeFetch(() => ({ body: { Status: 200 } }));
    const { store } = renderLogin();
    typeInto(phoneField(), '13800000000');
    sdk.pass({ token: 'v' });
    await waitFor(() => expect(store.getState().user.isCodeSent).toBe(true));
    expect(calls[0].body).toEqual({ tel: '13800000000', validate_info: { token: 'v' } });
    expect(store.getState().user.timer).toBe(60);
  });

  it('a failed SMS request shows its toast and no countdown', async () => {
    const sdk = installCaptcha();
    fakeFetch(() => ({ status: 500, body: { Message: '忙' } }));
    const { store } = renderLogin();
    typeInto(phoneField(), '13800000000');
    sdk.pass();
    expect(await screen.findByText('发送验证码失败，请稍后重试')).toBeInTheDocument();
    expect(store.getState().user).toMatchObject({ isCodeSent: false, error: '忙', loading: false });
    expect(screen.getByText('获取验证码')).toBeEnabled();
  });
});

describe('signing in', () => {
  it('reaches "/" and requests the model and provider lists once each', async () => {
    const sdk = installCaptcha();
    let release: () => void = () => {};
    const gate = new Promise<void>((resolve) => (release = resolve));
    fakeFetch(() => ({ body: { Status: 200, token: 'tok', userid: 5 } }));
    const fetchStub = globalThis.fetch;
    vi.stubGlobal('fetch', async (...args: Parameters<typeof fetch>) => {
      await gate;
      return fetchStub(...args);
    });
    const { paths } = renderLogin();
    typeInto(phoneField(), '13800000000');
    typeInto(codeField(), '123456');
    sdk.validate = { ok: true };
    fireEvent.click(screen.getByText('登录'));
    expect(await screen.findByText('登录中...')).toBeInTheDocument();
    release();

    expect(await screen.findByText('main')).toBeInTheDocument();
    await new Promise((resolve) => setTimeout(resolve, 100));
    expect(paths).toEqual(['/login', '/']);
    expect(service.calls.map((c) => c.path)).toEqual([
      '/api/vip/lumo_chat/get_model_list',
      '/api/vip/lumo_chat/get_provider_list',
    ]);
  });

  it('a failed sign-in stays with its toast and the button back to "登录"', async () => {
    const sdk = installCaptcha();
    fakeFetch(() => ({ body: { Status: 401, Message: '验证码错误' } }));
    const { paths, store } = renderLogin();
    typeInto(phoneField(), '13800000000');
    typeInto(codeField(), '1');
    sdk.validate = { ok: true };
    fireEvent.click(screen.getByText('登录'));
    expect(await screen.findByText('登录失败，请检查验证码或稍后重试')).toBeInTheDocument();
    expect(screen.getByText('登录')).toBeInTheDocument();
    expect(store.getState().user.error).toBe('验证码错误');
    expect(paths).toEqual(['/login']);
  });
});
