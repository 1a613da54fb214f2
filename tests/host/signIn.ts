// Signs a phone number in inside the desktop program, over its embedded service, and stores the
// sign-in the way the login page does, so a test can start from the main layout.
import { solveChallenge } from '../e2e/support/signIn';
import type { Host } from './host';
import { waitFor, type Session } from './webdriver';

/** POSTs JSON to the program's own service from inside the page; returns the envelope. */
function post(session: Session, path: string, body: unknown): Promise<Record<string, any>> {
  return session.run(
    `const response = await fetch(args[0], {
       method: 'POST',
       headers: { 'Content-Type': 'application/json' },
       body: JSON.stringify(args[1]),
     });
     return response.json();`,
    path,
    body,
  );
}

export async function signInInProgram(host: Host, session: Session, phone: string): Promise<void> {
  const issued = await post(session, '/api/vip/captcha/challenge', {});
  const validate_info = {
    challenge: issued.challenge,
    solution: solveChallenge(issued.challenge as string, issued.bits as number),
  };
  const before = host.log.length;
  const sent = await post(session, '/api/vip/send_login_sms', { tel: phone, validate_info });
  if (sent.Status !== 200) throw new Error(`code refused: ${JSON.stringify(sent)}`);
  // The desktop program shows the code as a notification and on its error stream.
  const code = await waitFor('the sign-in code', async () => {
    return /sign-in code for \S+: (\d+)/.exec(host.log.slice(before))?.[1];
  });
  const deviceid = 'host-e2e';
  const reply = await post(session, '/api/vip/login', { tel: phone, code, deviceid });
  if (reply.Status !== 200) throw new Error(`sign-in refused: ${JSON.stringify(reply)}`);
  await session.execute(
    `localStorage.setItem('token', arguments[0].token);
     localStorage.setItem('deviceid', arguments[0].deviceid);
     localStorage.setItem('tel', arguments[0].tel);
     localStorage.setItem('userInfo', JSON.stringify(arguments[0].userInfo));`,
    {
      token: reply.token,
      deviceid,
      tel: phone,
      userInfo: { ...reply, Phone: phone, deviceid },
    },
  );
}
