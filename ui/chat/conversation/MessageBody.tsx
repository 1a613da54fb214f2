import { useLayoutEffect, useRef } from 'react';
import { isMathJaxReady, useMathJax } from '../../core/MathJaxContext';
import { highlightCodeBlocks, scheduleCodeHighlight } from './codeBlocks';
import { whenNearView } from './nearView';

/**
 * One HTML fragment of a message, shown as rich text. Each time the fragment changes, its code
 * blocks are highlighted and its math is typeset once it first comes near the visible part of
 * the message area.
 */
export default function MessageBody({
  html,
  className = '',
}: {
  html: string;
  className?: string;
}) {
  const ref = useRef<HTMLDivElement>(null);
  const { typeset } = useMathJax();
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    element.innerHTML = html;
    // Math shown before the typesetter was up stays as typed until the fragment changes, also
    // when it is scrolled to later.
    const typesetterWasReady = isMathJaxReady();
    return whenNearView(
      element,
      () => {
        highlightCodeBlocks(element);
        if (typesetterWasReady) typeset(element);
      },
      () => {
        scheduleCodeHighlight();
        typeset(element);
      },
    );
  }, [html, typeset]);
  return <div ref={ref} className={`message-body ${className}`} />;
}
