import { useState } from 'react';
import { CodeBlockPlugin, CodeLinePlugin } from '@platejs/code-block/react';
import { PlateElement, type PlateElementProps, useReadOnly } from 'platejs/react';
import { SearchList } from '../menus/FilterList';
import { CODE_LANGUAGES, languageLabel } from './codeLanguages';

/** The language drop-down at a code block's top right. */
function LanguagePicker({ props }: { props: PlateElementProps }) {
  const [open, setOpen] = useState(false);
  const { editor, element } = props;
  const pick = (key: string) => {
    const at = editor.api.findPath(element);
    if (at) {
      if (key === 'text') editor.tf.unsetNodes('lang', { at });
      else editor.tf.setNodes({ lang: key }, { at });
    }
    setOpen(false);
    editor.tf.focus();
  };
  return (
    <div className="nb-code-lang" contentEditable={false}>
      <button
        type="button"
        className="nb-code-lang-button"
        aria-expanded={open}
        onMouseDown={(e) => e.preventDefault()}
        onClick={() => setOpen((o) => !o)}
      >
        {languageLabel(element.lang)}
      </button>
      {open && (
        <div className="nb-code-lang-menu">
          <SearchList
            items={CODE_LANGUAGES}
            placeholder="Search language..."
            empty="No language found."
            onPick={(item) => pick(item.key)}
            onClose={() => setOpen(false)}
          />
        </div>
      )}
    </div>
  );
}

function CodeBlockElement(props: PlateElementProps) {
  const readOnly = useReadOnly();
  return (
    <PlateElement {...props} className="nb-code-block">
      <pre>
        <code>{props.children}</code>
      </pre>
      {!readOnly && <LanguagePicker props={props} />}
    </PlateElement>
  );
}

function CodeLineElement(props: PlateElementProps) {
  return (
    <PlateElement {...props} className="nb-code-line">
      {props.children}
    </PlateElement>
  );
}

/**
 * Code blocks: lines of plain monospaced text (not coloured by language), Enter keeps the line's
 * leading white space, Tab and Shift+Tab indent and outdent the selected lines by two spaces,
 * Ctrl+A selects the block's text first.
 */
export const codeBlockPlugins = [
  CodeBlockPlugin.withComponent(CodeBlockElement).configure({
    shortcuts: { toggle: { keys: 'mod+alt+8' } },
  }),
  CodeLinePlugin.withComponent(CodeLineElement),
];
