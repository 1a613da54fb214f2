import { useLayoutEffect, useRef } from 'react';
import { isMathJaxReady, useMathJax } from '../../core/MathJaxContext';
import { highlightCodeBlocks, scheduleCodeHighlight } from './codeBlocks';
import { highlightKeywordIn } from './highlightKeyword';
import { whenNearView } from './nearView';
import { disarmBuiltContent, safeFragment } from './safeHtml';

/**
 * One HTML fragment of a message, shown as rich text, cleaned and with the search keyword
 * marked in its text. Each time the fragment changes, its code blocks are highlighted and its
 * math is typeset once it first comes near the visible part of the message area.
 */
export default function MessageBody({
  html,
  keyword = '',
  className = '',
}: {
  html: string;
  keyword?: string;
  className?: string;
}) {
  const ref = useRef<HTMLDivElement>(null);
  const { typeset } = useMathJax();
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    const content = safeFragment(html);
    highlightKeywordIn(content, keyword);
    element.replaceChildren(content);
    // Links and styles the typesetter builds from TeX are checked like the HTML's.
    const typesetHere = () => typeset(element).then(() => disarmBuiltContent(element));
    // Math shown before the typesetter was up stays as typed until the fragment changes, also
    // when it is scrolled to later.
    const typesetterWasReady = isMathJaxReady();
    return whenNearView(
      element,
      () => {
        highlightCodeBlocks(element);
        if (typesetterWasReady) void typesetHere();
      },
      () => {
        scheduleCodeHighlight();
        void typesetHere();
      },
    );
  }, [html, keyword, typeset]);
  return <div ref={ref} className={`message-body ${className}`} />;
}
