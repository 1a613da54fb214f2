import { useLayoutEffect, useRef } from 'react';
import { highlightCodeBlocks, scheduleCodeHighlight } from './codeBlocks';
import { whenNearView } from './nearView';

/** A message the user wrote: a grey bubble on the right (orange for a search hit). */
export default function UserBubble({ html, isHit }: { html: string; isHit: boolean }) {
  const ref = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    element.innerHTML = html;
    // Reading the height lays the bubble out, so far-off bubbles are scrolled when near.
    const toBottom = () => {
      element.scrollTop = element.scrollHeight;
    };
    return whenNearView(
      element,
      () => {
        toBottom();
        highlightCodeBlocks(element);
      },
      () => {
        toBottom();
        scheduleCodeHighlight();
      },
    );
  }, [html]);
  return (
    <div
      ref={ref}
      className={`user-bubble message-content max-w-[80%] overflow-y-auto rounded-lg p-2 whitespace-pre-wrap break-words ${isHit ? 'bg-orange-200' : 'bg-gray-200'}`}
      style={{ maxHeight: '24em' }}
      data-search-hit={isHit ? 'true' : undefined}
    />
  );
}
