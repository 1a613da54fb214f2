import { useCallback, useEffect, useRef } from 'react';
import { Toaster } from 'react-hot-toast';
import { useNavigate } from 'react-router-dom';
import { useAppDispatch, useAppSelector, useAppStore } from '../core/hooks';
import { SIGN_IN_KEYS } from '../core/request';
import { warningToast } from '../core/toasts';
import { getModelList } from '../models/modelSlice';
import { getProviderList } from '../models/providerSlice';
import { captchaConfig, type CaptchaObject } from './captcha';
import { codeRequestRefusal } from './codeRequest';
import { isValidPhone } from './phone';
import { hasStoredUser } from './storedUser';
import {
  decrementTimer,
  login,
  resetTimer,
  sendVerificationCode,
  setCode,
  setPhone,
} from './userSlice';

const inputClass =
  'w-full rounded-lg border border-gray-300 px-4 py-3 outline-none focus:border-purple-500';

export default function LoginPage() {
  const dispatch = useAppDispatch();
  const store = useAppStore();
  const navigate = useNavigate();
  const phone = useAppSelector((s) => s.user.phone);
  const code = useAppSelector((s) => s.user.code);
  const isCodeSent = useAppSelector((s) => s.user.isCodeSent);
  const timer = useAppSelector((s) => s.user.timer);
  const loading = useAppSelector((s) => s.user.loading);
  const userid = useAppSelector((s) => s.user.userInfo?.userid);

  const captchaRef = useRef<CaptchaObject | null>(null);
  // Set while a captcha started by the get-code button is being solved.
  const codeRequested = useRef(false);
  // Sign-ins started here: "user/login" requests the lists itself, so the record it yields
  // must not request them a second time.
  const signInsStarted = useRef(0);
  const left = useRef(false);

  const leave = useCallback(() => {
    if (left.current) return;
    left.current = true;
    void navigate('/');
  }, [navigate]);

  // A stored sign-in goes straight on. A token without a readable user record would bounce
  // between the guard and this page forever, so such a half sign-in is discarded instead.
  useEffect(() => {
    if (!localStorage.getItem('token')) return;
    if (hasStoredUser()) {
      leave();
    } else {
      for (const key of SIGN_IN_KEYS) localStorage.removeItem(key);
    }
  }, [leave]);

  useEffect(() => {
    const initGeetest4 = window.initGeetest4;
    if (typeof initGeetest4 !== 'function') return;
    initGeetest4(captchaConfig(), (captcha) => {
      captchaRef.current = captcha;
      captcha
        .appendTo('#captcha')
        .onReady(() => console.log('验证码准备就绪'))
        .onSuccess(() => {
          const fromButton = codeRequested.current;
          codeRequested.current = false;
          const { phone: currentPhone, isCodeSent: sent, timer: left } = store.getState().user;
          const refusal = codeRequestRefusal(
            { phone: currentPhone, isCodeSent: sent, timer: left },
            fromButton,
          );
          if (refusal === 'invalid-phone') {
            warningToast('请输入有效的手机号');
            return;
          }
          // The get-code button is disabled while counting down; a pass then sends nothing.
          if (refusal === 'counting') return;
          const validate = captcha.getValidate();
          void dispatch(sendVerificationCode({ phone: currentPhone, validate_info: validate }));
          dispatch(resetTimer());
        });
    });
  }, [dispatch, store]);

  useEffect(() => {
    if (userid === undefined || userid === null || userid === '') return;
    if (signInsStarted.current === 0) {
      void dispatch(getModelList({ userid }));
      void dispatch(getProviderList({ user_id: userid }));
    }
    leave();
  }, [userid, dispatch, leave]);

  useEffect(() => {
    if (!isCodeSent || timer <= 0) return;
    const id = setInterval(() => dispatch(decrementTimer()), 1000);
    return () => clearInterval(id);
  }, [isCodeSent, timer, dispatch]);

  function handleGetCode() {
    if (!isValidPhone(phone)) {
      warningToast('请输入有效的手机号');
      return;
    }
    if (captchaRef.current) {
      codeRequested.current = true;
      captchaRef.current.showCaptcha();
    } else {
      window.alert('请等待验证码初始化完成');
    }
    dispatch(resetTimer());
  }

  async function handleLogin() {
    const validate = captchaRef.current ? captchaRef.current.getValidate() : null;
    if (!validate) {
      warningToast('请完成验证码验证');
      return;
    }
    if (!code) {
      warningToast('请输入验证码');
      return;
    }
    signInsStarted.current += 1;
    const outcome = await dispatch(login({ phone, code }));
    if (login.fulfilled.match(outcome)) {
      leave();
    } else {
      signInsStarted.current -= 1;
    }
  }

  const counting = isCodeSent && timer > 0;

  return (
    <div className="flex h-full items-center justify-center bg-gray-100">
      <Toaster position="top-center" toastOptions={{ duration: 3000 }} />
      <div className="w-full max-w-md rounded-xl bg-white p-8 shadow-sm">
        <img src="/tessaro.png" alt="Tessaro Logo" className="mx-auto mb-4 w-32" />
        <h1 className="mb-6 bg-gradient-to-r from-blue-500 to-purple-500 bg-clip-text text-center text-2xl font-bold text-transparent">
          欢迎来到Tessaro
        </h1>
        <div className="space-y-4">
          <input
            type="text"
            className={inputClass}
            placeholder="请输入手机号"
            value={phone}
            onChange={(e) => dispatch(setPhone(e.target.value))}
          />
          <div className="relative">
            <input
              type="text"
              className={`${inputClass} pr-28`}
              placeholder="请输入验证码"
              value={code}
              onChange={(e) => dispatch(setCode(e.target.value))}
            />
            <button
              type="button"
              className={`bg-primary-gradient absolute top-1/2 right-2 -translate-y-1/2 rounded-md px-3 py-1.5 text-sm text-white ${
                counting ? 'cursor-not-allowed opacity-50' : 'cursor-pointer'
              }`}
              disabled={counting}
              onClick={handleGetCode}
            >
              {counting ? `倒计时 ${timer}s` : '获取验证码'}
            </button>
          </div>
          <div id="captcha" className="captcha-container" />
          <button
            type="button"
            className="bg-primary-gradient w-full cursor-pointer rounded-lg py-3 font-semibold text-white"
            onClick={() => void handleLogin()}
          >
            {loading ? '登录中...' : '登录'}
          </button>
          <p className="text-center text-sm text-gray-500">未注册将自动创建Tessaro账号</p>
        </div>
      </div>
    </div>
  );
}
