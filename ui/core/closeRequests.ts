// The desktop host asks before its window closes some other way than through our close button
// (the window manager's close, Alt+F4): the page sends its pending work and then closes the
// window itself. The host closes anyway if no answer comes in time.
import { hasHost, listenHost, type Unlisten } from './host';

/** The host event of such a close request; it carries no payload. */
export const CLOSE_REQUESTED_EVENT = 'close-requested';

/** Answers every close request with `close` (which sends pending work first). Outside the
 * desktop host nothing can ask, so nothing is listened to. */
export async function followCloseRequests(close: () => Promise<void>): Promise<Unlisten> {
  if (!hasHost()) return async () => {};
  return listenHost(CLOSE_REQUESTED_EVENT, () => {
    void close();
  });
}
