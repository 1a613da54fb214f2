import { NodeApi, PathApi, type SlateEditor } from 'platejs';
import { getMenu } from '../ai/aiMenuPlugin';
import { blocksToMarkdown } from '../ai/documentMarkdown';
import { plainSuggestion } from './plainText';
import { continuationPrompt, failureNotice, NO_SUGGESTION } from './prompt';
import { requestSuggestion } from './request';
import { cursorAtBlockEnd } from './triggers';
import { SUGGESTION_DELAY_MS, type ShownSuggestion } from './state';

/** Where a suggestion was asked for: the reply is shown only if the user is still there. */
interface AskedAt {
  path: number[];
  blockId?: string;
  text: string;
}

/**
 * The running side of one editor's suggestions: the settling timer, the request under way, and
 * the typing that is taking characters from the suggestion (`consuming`), which is not a change
 * that removes it.
 */
export class SuggestionSession {
  consuming: string | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private controller: AbortController | null = null;

  constructor(
    private readonly editor: SlateEditor,
    private readonly show: (shown: ShownSuggestion | null) => void,
  ) {}

  /** Asks once the editor has been left alone for the delay; each call restarts it. */
  schedule(): void {
    if (this.timer) clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      this.timer = null;
      void this.ask();
    }, SUGGESTION_DELAY_MS);
  }

  /** Ends the timer and the request under way; nothing from them is shown. */
  stop(): void {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
    this.controller?.abort();
    this.controller = null;
  }

  private where(): AskedAt | null {
    const block = this.editor.api.block();
    if (!block) return null;
    const [node, path] = block;
    const id = typeof node.id === 'string' ? node.id : undefined;
    return { path, blockId: id, text: NodeApi.string(node) };
  }

  private stillAt(asked: AskedAt): boolean {
    const now = this.where();
    return (
      !!now &&
      PathApi.equals(now.path, asked.path) &&
      now.blockId === asked.blockId &&
      now.text === asked.text &&
      cursorAtBlockEnd(this.editor) &&
      this.editor.api.isFocused()
    );
  }

  private async ask(): Promise<void> {
    const { editor } = this;
    // One request at a time, and none beside the AI menu's.
    if (this.controller || getMenu(editor).loading) return;
    if (!cursorAtBlockEnd(editor)) return;
    const top = editor.api.block({ highest: true });
    const asked = this.where();
    if (!top || !asked) return;
    const prompt = continuationPrompt(blocksToMarkdown([top[0]]));

    const controller = new AbortController();
    this.controller = controller;
    let shown: ShownSuggestion | null = null;
    try {
      const reply = await requestSuggestion(prompt, controller.signal);
      const text = reply === NO_SUGGESTION ? '' : plainSuggestion(reply);
      if (text !== '') shown = { path: asked.path, blockId: asked.blockId, text, notice: false };
    } catch (error) {
      if (controller.signal.aborted) return;
      const message = error instanceof Error ? error.message : String(error);
      shown = {
        path: asked.path,
        blockId: asked.blockId,
        text: failureNotice(message),
        notice: true,
      };
    } finally {
      if (this.controller === controller) this.controller = null;
    }
    if (shown && this.stillAt(asked)) this.show(shown);
  }
}
