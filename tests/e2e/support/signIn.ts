import { createHash } from 'node:crypto';
import type { RunningService } from './service';

// Signs a phone number in over the service's API, as the page would after a passed captcha,
// so a test can start from a stored sign-in.

function leadingZeroBits(digest: Buffer): number {
  let bits = 0;
  for (const byte of digest) {
    if (byte === 0) {
      bits += 8;
      continue;
    }
    return bits + Math.clz32(byte) - 24;
  }
  return bits;
}

async function post(base: string, path: string, body: unknown): Promise<Record<string, unknown>> {
  const response = await fetch(base + path, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  return (await response.json()) as Record<string, unknown>;
}

/** The answer to a captcha challenge: a number whose hash with it starts with `bits` zero bits. */
export function solveChallenge(challenge: string, bits: number): string {
  for (let n = 0; ; n++) {
    const digest = createHash('sha256').update(`${challenge}:${n}`).digest();
    if (leadingZeroBits(digest) >= bits) return String(n);
  }
}

async function solveCaptcha(base: string): Promise<{ challenge: string; solution: string }> {
  const issued = await post(base, '/api/vip/captcha/challenge', {});
  const challenge = issued.challenge as string;
  return { challenge, solution: solveChallenge(challenge, issued.bits as number) };
}

export interface SignIn {
  token: string;
  userid: number | string;
  reply: Record<string, unknown>;
}

export async function signInByApi(service: RunningService, phone: string): Promise<SignIn> {
  const validate = await solveCaptcha(service.base);
  const sent = await post(service.base, '/api/vip/send_login_sms', {
    tel: phone,
    validate_info: validate,
  });
  if (sent.Status !== 200) throw new Error(`SMS refused: ${JSON.stringify(sent)}`);
  const code = await service.waitForCode(phone);
  const reply = await post(service.base, '/api/vip/login', { tel: phone, code, deviceid: 'e2e' });
  if (reply.Status !== 200) throw new Error(`login refused: ${JSON.stringify(reply)}`);
  return { token: reply.token as string, userid: reply.userid as number, reply };
}
