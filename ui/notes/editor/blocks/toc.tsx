import { TocPlugin } from '@platejs/toc/react';
import { NodeApi } from 'platejs';
import { PlateElement, type PlateElementProps, useEditorSelector } from 'platejs/react';

const LEVEL: Record<string, number> = { h1: 1, h2: 2, h3: 3, h4: 4, h5: 5, h6: 6 };
/** Left indent of a heading's line by its level (none for level 1 and deeper than 3). */
const tocIndent = (level: number) => (level === 2 ? 26 : level === 3 ? 50 : 0);

/** Scrolls the editor's scroll container smoothly so that the heading sits 80 px below its top. */
function scrollToHeading(target: HTMLElement) {
  const container = document.getElementById('scroll_container')?.parentElement;
  if (!container) return;
  const top =
    target.getBoundingClientRect().top -
    container.getBoundingClientRect().top +
    container.scrollTop;
  container.scrollTo({ top: top - 80, behavior: 'smooth' });
}

function TocElement(props: PlateElementProps) {
  const { editor } = props;
  const headings = useEditorSelector(
    (e) =>
      e.children
        .filter((n) => LEVEL[n.type])
        .map((n) => ({ node: n, level: LEVEL[n.type], text: NodeApi.string(n) })),
    [],
  );
  return (
    <PlateElement {...props} className="nb-toc">
      <div contentEditable={false}>
        {headings.length === 0 ? (
          <div className="nb-toc-empty">Create a heading to display the table of contents.</div>
        ) : (
          headings.map((h, i) => (
            <button
              key={i}
              type="button"
              className="nb-toc-link"
              style={{ paddingLeft: tocIndent(h.level) }}
              onClick={() => {
                const dom = editor.api.toDOMNode(h.node);
                if (dom) scrollToHeading(dom);
              }}
            >
              {h.text}
            </button>
          ))
        )}
      </div>
      {props.children}
    </PlateElement>
  );
}

export const tocPlugins = [TocPlugin.withComponent(TocElement)];
