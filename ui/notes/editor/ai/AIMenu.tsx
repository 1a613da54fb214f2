import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type CSSProperties,
} from 'react';
import { createPortal } from 'react-dom';
import type { SlateEditor } from 'platejs';
import { useEditorRef, useEditorVersion, usePluginOption } from 'platejs/react';
import { takePageSelection } from '../menus/editableFocus';
import { FilterRows } from '../menus/FilterList';
import { AIMenuPlugin, getMenu, setMenu } from './aiMenuPlugin';
import { AIPreview } from './AIPreview';
import { groupFor, visibleCommands, type Command } from './commands';
import { closeAIMenu, openAIMenu, runCommand, stopAnswer, submit } from './session';
import './ai.css';

const GAP = 4;

/** Meta+J: the Windows key (Command on a Mac, Super elsewhere) with J, no other modifier. */
const isMenuHotkey = (e: KeyboardEvent) =>
  e.metaKey && !e.ctrlKey && !e.altKey && (e.code === 'KeyJ' || e.key.toLowerCase() === 'j');

/** Where the menu goes: below the block it belongs to, as wide as it. */
interface MenuBox {
  top: number;
  left: number;
  width: number;
}

/** The screen box of the block the menu sits below, or null when it is gone. */
function anchorBox(editor: SlateEditor): MenuBox | null {
  const { anchorPath } = getMenu(editor);
  const node = anchorPath && editor.api.node(anchorPath)?.[0];
  if (!node) return null;
  try {
    const rect = editor.api.toDOMNode(node)?.getBoundingClientRect();
    return rect ? { top: rect.bottom + GAP, left: rect.left, width: rect.width } : null;
  } catch {
    return null;
  }
}

const sameBox = (a: MenuBox | null, b: MenuBox | null) =>
  a === b || (!!a && !!b && a.top === b.top && a.left === b.left && a.width === b.width);

/** Meta+J anywhere in the window opens the menu, also from a text field. */
function useMenuHotkey(editor: SlateEditor) {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!isMenuHotkey(event)) return;
      event.preventDefault();
      event.stopPropagation();
      takePageSelection(editor);
      openAIMenu(editor);
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [editor]);
}

/** The command list of the current state, the first command highlighted whenever it changes. */
function useCommands(editor: SlateEditor) {
  const messages = usePluginOption(AIMenuPlugin, 'messages');
  const mode = usePluginOption(AIMenuPlugin, 'mode');
  const state = usePluginOption(AIMenuPlugin, 'selectionState');
  const input = usePluginOption(AIMenuPlugin, 'input');
  const hasMessages = messages.length > 0;
  // An answer written into the document is accepted or discarded whatever was chosen before.
  const group =
    hasMessages && mode === 'insert'
      ? 'cursorProposal'
      : groupFor(hasMessages, state !== 'default');
  const commands = visibleCommands(group, input);
  const [active, setActive] = useState(0);
  const key = `${group}|${commands.map((c) => c.id).join()}`;
  useEffect(() => setActive(0), [key]);
  const highlighted: Command | undefined = commands[active];
  return { commands, active, setActive, highlighted, run: (c: Command) => runCommand(editor, c) };
}

/** The AI menu: preview, prompt field or spinner, and the commands, below its anchor block. */
export function AIMenu() {
  const editor = useEditorRef();
  useMenuHotkey(editor);
  const open = usePluginOption(AIMenuPlugin, 'open');
  if (!open) return null;
  return <OpenMenu editor={editor} />;
}

function OpenMenu({ editor }: { editor: SlateEditor }) {
  const root = useRef<HTMLDivElement>(null);
  const field = useRef<HTMLInputElement>(null);
  const loading = usePluginOption(AIMenuPlugin, 'loading');
  const messages = usePluginOption(AIMenuPlugin, 'messages');
  const mode = usePluginOption(AIMenuPlugin, 'mode');
  const state = usePluginOption(AIMenuPlugin, 'selectionState');
  const input = usePluginOption(AIMenuPlugin, 'input');
  const anchorPath = usePluginOption(AIMenuPlugin, 'anchorPath');
  const { commands, active, setActive, highlighted, run } = useCommands(editor);
  // Measured at once: a field that is not displayed cannot take the focus.
  const [box, setBox] = useState<MenuBox | null>(() => anchorBox(editor));
  const place = useCallback(() => {
    const next = anchorBox(editor);
    setBox((current) => (sameBox(current, next) ? current : next));
  }, [editor]);

  // Follows the anchor block as the page scrolls or resizes.
  useLayoutEffect(() => {
    window.addEventListener('scroll', place, true);
    window.addEventListener('resize', place);
    return () => {
      window.removeEventListener('scroll', place, true);
      window.removeEventListener('resize', place);
    };
  }, [place]);

  // And as the document changes: measured in the next frame, before it is painted, so that an
  // answer streaming into the document does not wait for a layout of the page at every piece.
  const version = useEditorVersion();
  useLayoutEffect(() => {
    const frame = requestAnimationFrame(place);
    return () => cancelAnimationFrame(frame);
  }, [place, anchorPath, version]);

  const shown = box !== null;
  useEffect(() => {
    if (!loading && shown) field.current?.focus();
  }, [loading, shown]);

  // Escape stops a running answer, else closes; a press outside the menu closes it.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      event.stopPropagation();
      if (getMenu(editor).loading) stopAnswer(editor);
      else closeAIMenu(editor);
    };
    const onPress = (event: MouseEvent) => {
      if (root.current?.contains(event.target as Node)) return;
      closeAIMenu(editor, { focus: false });
    };
    document.addEventListener('keydown', onKey, true);
    document.addEventListener('mousedown', onPress, true);
    return () => {
      document.removeEventListener('keydown', onKey, true);
      document.removeEventListener('mousedown', onPress, true);
    };
  }, [editor]);

  const answer = messages.at(-1)?.role === 'assistant' ? messages.at(-1)!.content : '';
  const showPreview = mode === 'chat' && state !== 'default' && answer !== '';
  const style: CSSProperties = box
    ? { position: 'fixed', top: box.top, left: box.left, width: box.width, zIndex: 50 }
    : { display: 'none' };

  return createPortal(
    <div ref={root} className="nb-ai-menu" style={style} role="dialog" aria-label="AI menu">
      {showPreview && <AIPreview source={editor} markdown={answer} />}
      <div className="nb-menu nb-ai-box">
        {loading ? (
          <div className="nb-ai-loading" role="status">
            <span className="nb-ai-spinner" aria-hidden />
            {messages.length > 1 ? 'Editing...' : 'Thinking...'}
          </div>
        ) : (
          <input
            ref={field}
            autoFocus
            className="nb-ai-input"
            placeholder="Ask AI anything..."
            aria-label="Ask AI anything..."
            value={input}
            onChange={(e) => setMenu(editor, { input: e.target.value })}
            onKeyDown={(e) => {
              if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
                e.preventDefault();
                if (commands.length === 0) return;
                const step = e.key === 'ArrowDown' ? 1 : commands.length - 1;
                setActive((active + step) % commands.length);
              } else if (e.key === 'Enter' && !e.shiftKey && !e.nativeEvent.isComposing) {
                e.preventDefault();
                if (highlighted) void run(highlighted);
                else void submit(editor);
              } else if (e.key === 'Backspace' && input === '') {
                e.preventDefault();
                closeAIMenu(editor);
              }
            }}
          />
        )}
      </div>
      {!loading && commands.length > 0 && (
        <div className="nb-menu nb-ai-commands">
          <FilterRows
            items={commands.map((c) => ({
              key: c.id,
              label: c.label,
              icon: (
                <span className="nb-ai-icon" aria-hidden>
                  {c.icon}
                </span>
              ),
            }))}
            empty=""
            active={active}
            onActive={setActive}
            onPick={(item) => void run(commands.find((c) => c.id === item.key)!)}
          />
        </div>
      )}
    </div>,
    document.body,
  );
}
