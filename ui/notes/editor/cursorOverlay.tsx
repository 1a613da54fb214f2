import { useEffect } from 'react';
import { RangeApi, TextApi, type TRange } from 'platejs';
import { createPlatePlugin, PlateLeaf, type PlateLeafProps } from 'platejs/react';
import { editableOf } from './menus/editableFocus';

function OverlayLeaf(props: PlateLeafProps) {
  return (
    <PlateLeaf {...props} className="nb-cursor-overlay">
      {props.children}
    </PlateLeaf>
  );
}

/**
 * When the editor loses the focus, its text selection stays visible as a blue highlight until
 * the editor has the focus again (menus and fields outside the text take the focus away).
 */
export const CursorOverlayPlugin = createPlatePlugin({
  key: 'cursorOverlay',
  options: { blurred: null as TRange | null },
  node: { isLeaf: true, isDecoration: true, component: OverlayLeaf },
  // The page's own focus events, so that every way of leaving the text counts.
  useHooks: ({ editor, setOption }) => {
    useEffect(() => {
      const el = editableOf(editor);
      if (!el) return;
      // Once the focus has gone elsewhere: the editor puts its selection back into the page
      // whenever it draws while it counts itself focused, and in WebKit a selection put inside
      // the editable takes the focus back, so drawing the highlight during the focus change (or
      // while the editor still counts itself focused, which its own blur handling can leave in
      // WebKit) pulled the focus back from the field the user had clicked.
      const blurred = () =>
        setTimeout(() => {
          if (el.contains(document.activeElement)) return;
          if (editor.api.isFocused()) editor.tf.blur();
          const { selection } = editor;
          setOption('blurred', selection && RangeApi.isExpanded(selection) ? selection : null);
          editor.api.redecorate();
        });
      const focused = () => {
        setOption('blurred', null);
        editor.api.redecorate();
      };
      el.addEventListener('focusout', blurred);
      el.addEventListener('focusin', focused);
      return () => {
        el.removeEventListener('focusout', blurred);
        el.removeEventListener('focusin', focused);
      };
    }, [editor, setOption]);
  },
  decorate: ({ entry: [node, path], getOption }) => {
    const blurred = getOption('blurred');
    if (!blurred || !TextApi.isText(node)) return [];
    const own = { anchor: { path, offset: 0 }, focus: { path, offset: node.text.length } };
    const overlap = RangeApi.intersection(blurred, own);
    return overlap && RangeApi.isExpanded(overlap)
      ? [{ ...overlap, cursorOverlay: true } as TRange]
      : [];
  },
});
