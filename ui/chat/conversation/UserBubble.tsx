import { useLayoutEffect, useRef } from 'react';
import { highlightCodeBlocks, scheduleCodeHighlight } from './codeBlocks';
import { highlightKeywordIn } from './highlightKeyword';
import { whenNearView } from './nearView';
import { safeFragment } from './safeHtml';

/**
 * A message the user wrote: a grey bubble on the right (orange for a search hit), its HTML
 * cleaned and the search keyword marked in its text. Its math is not typeset.
 */
export default function UserBubble({
  html,
  keyword,
  isHit,
}: {
  html: string;
  keyword: string;
  isHit: boolean;
}) {
  const ref = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    const content = safeFragment(html);
    highlightKeywordIn(content, keyword);
    element.replaceChildren(content);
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
  }, [html, keyword]);
  return (
    <div
      ref={ref}
      className={`user-bubble message-content max-w-[80%] overflow-y-auto rounded-lg p-2 whitespace-pre-wrap break-words ${isHit ? 'bg-orange-200' : 'bg-gray-200'}`}
      style={{ maxHeight: '24em' }}
      data-search-hit={isHit ? 'true' : undefined}
    />
  );
}
