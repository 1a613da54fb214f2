import { useEffect, useRef, useState } from 'react';
import { reportedPostHeight, POST_MAX_WIDTH, POST_MIN_WIDTH } from './xPostSize';

/** How long the embed page may take to draw the post before it is taken as missing. */
const DRAW_TIMEOUT_MS = 15000;

/** Room kept for the post while the embed page draws it. */
const LOADING_HEIGHT = 200;

type State = 'loading' | 'shown' | 'missing';

/**
 * A post of X in a sandboxed frame of X's own embed page: the provider's script runs only inside
 * that frame, never in our page. The frame is created when the block is shown, and grows to the
 * height the page reports; a page that draws nothing in time is shown as a missing post.
 */
export function XPost({ src, id }: { src: string; id: string }) {
  const frame = useRef<HTMLIFrameElement>(null);
  const [height, setHeight] = useState(0);
  const [state, setState] = useState<State>('loading');

  useEffect(() => {
    setState('loading');
    setHeight(0);
    const onMessage = (event: MessageEvent) => {
      if (event.source !== frame.current?.contentWindow) return;
      if (event.origin !== new URL(src).origin) return;
      const reported = reportedPostHeight(event.data);
      if (reported === null) return;
      setHeight(reported);
      setState(reported > 0 ? 'shown' : 'missing');
    };
    window.addEventListener('message', onMessage);
    const timer = window.setTimeout(
      () => setState((now) => (now === 'loading' ? 'missing' : now)),
      DRAW_TIMEOUT_MS,
    );
    return () => {
      window.removeEventListener('message', onMessage);
      window.clearTimeout(timer);
    };
  }, [src]);

  return (
    <div
      className="nb-post"
      data-post-id={id}
      style={{ minWidth: POST_MIN_WIDTH, maxWidth: POST_MAX_WIDTH }}
    >
      {state === 'missing' && (
        <div className="nb-post-missing" role="note">
          <strong>Tweet not found</strong>
          <p>The embedded tweet could not be found…</p>
        </div>
      )}
      <iframe
        ref={frame}
        src={src}
        title="X post"
        referrerPolicy="no-referrer"
        sandbox="allow-scripts allow-same-origin allow-popups allow-popups-to-escape-sandbox"
        hidden={state === 'missing'}
        style={{ height: state === 'shown' ? height : LOADING_HEIGHT }}
      />
    </div>
  );
}
