import { useLayoutEffect, useRef } from 'react';
import { useMathJax } from '../../core/MathJaxContext';
import { scheduleCodeHighlight } from './codeBlocks';

/**
 * One HTML fragment of a message, shown as rich text. Each time the fragment changes, the
 * page's new code blocks are highlighted and the fragment's math is typeset.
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
    scheduleCodeHighlight();
    typeset(element);
  }, [html, typeset]);
  return <div ref={ref} className={`message-body ${className}`} />;
}
