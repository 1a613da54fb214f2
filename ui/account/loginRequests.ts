import { serviceUrl } from '../core/config';

// The two sign-in requests go out before any credentials exist, so they bypass the request
// wrapper: one JSON header, no token, device or phone headers, none of the wrapper's toasts.

export interface LoginReply {
  Status?: unknown;
  Message?: string;
  token?: string;
  userid?: string | number;
  [field: string]: unknown;
}

async function postJson(path: string, body: unknown): Promise<{ ok: boolean; reply: LoginReply }> {
  const response = await fetch(serviceUrl(path), {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  // A body that is not JSON throws here and counts as a failure.
  const reply = (await response.json()) as LoginReply;
  return { ok: response.ok, reply: reply ?? {} };
}

/** Asks the service to send a code; any success HTTP status counts as sent. */
export async function sendLoginSms(tel: string, validateInfo: unknown): Promise<LoginReply> {
  const { ok, reply } = await postJson('/api/vip/send_login_sms', {
    tel,
    validate_info: validateInfo,
  });
  if (!ok) throw new Error(reply.Message || '发送验证码失败');
  return reply;
}

/** Signs in; fails unless the HTTP status succeeds and the reply's Status is the number 200. */
export async function loginWithCode(
  tel: string,
  code: string,
  deviceid: string,
): Promise<LoginReply> {
  const { ok, reply } = await postJson('/api/vip/login', { tel, code, deviceid });
  if (!ok || reply.Status !== 200) throw new Error(reply.Message || '登录失败');
  return reply;
}
