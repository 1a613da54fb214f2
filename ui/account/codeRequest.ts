import { isValidPhone } from './phone';

export interface CodeRequestState {
  phone: string;
  isCodeSent: boolean;
  timer: number;
}

/** Why a passed captcha may not send a code now: a bad number, a countdown running, or null. */
export type CodeRequestRefusal = 'invalid-phone' | 'counting' | null;

/**
 * The get-code button's checks, applied whenever the captcha passes. The captcha box can be
 * clicked by itself, so a pass does not mean the button was pressed: without the button, a
 * running countdown refuses too (the button is disabled then). With it, its click has just
 * restarted the countdown, which therefore cannot count against it.
 */
export function codeRequestRefusal(
  state: CodeRequestState,
  fromButton: boolean,
): CodeRequestRefusal {
  if (!isValidPhone(state.phone)) return 'invalid-phone';
  if (!fromButton && state.isCodeSent && state.timer > 0) return 'counting';
  return null;
}
