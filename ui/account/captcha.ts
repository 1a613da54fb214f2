import { CAPTCHA_ID, SERVICE_BASE } from '../core/config';

/** What the page uses of the captcha SDK's object; the three registrations chain. */
export interface CaptchaObject {
  appendTo(selector: string): CaptchaObject;
  onReady(callback: () => void): CaptchaObject;
  onSuccess(callback: () => void): CaptchaObject;
  showCaptcha(): void;
  /** The validation result after a passed captcha, else a false or null value. */
  getValidate(): unknown;
}

export interface CaptchaConfig {
  captchaId: string;
  language: string;
  product: string;
  protocol: string;
  apiBase: string;
}

declare global {
  interface Window {
    /** Defined by the SDK loader /ct4.js. */
    initGeetest4?: (config: CaptchaConfig, handler: (captcha: CaptchaObject) => void) => void;
  }
}

export function captchaConfig(): CaptchaConfig {
  return {
    captchaId: CAPTCHA_ID,
    language: 'zho',
    product: 'bind',
    protocol: 'https://',
    apiBase: SERVICE_BASE,
  };
}
