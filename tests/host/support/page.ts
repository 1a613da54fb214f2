// Steps in the program's page that several host tests take.
import { waitFor, type Session } from '../webdriver';

export const editorSelector = '[data-slate-editor="true"]';

const present = (session: Session, selector: string) =>
  session.execute<boolean>(`return !!document.querySelector(arguments[0]);`, selector);

/** Clicks in the page once the element is there (in one step: the interface may redraw an
 * element between a driver's lookup and its click). With `text`, the first such element whose
 * text contains it. */
export async function clickOn(session: Session, selector: string, text = ''): Promise<void> {
  await waitFor(
    `${selector} ${text}`,
    () =>
      session.execute<boolean>(
        `const element = [...document.querySelectorAll(arguments[0])]
           .find((e) => !arguments[1] || e.textContent.includes(arguments[1]));
         element?.click();
         return !!element;`,
        selector,
        text,
      ),
    60_000,
  );
}

export async function openNotes(session: Session): Promise<void> {
  await waitFor('the section rail', () => present(session, '[aria-label="笔记"]'), 60_000);
  await clickOn(session, '[aria-label="笔记"]');
  await waitFor(
    'the notes sidebar',
    () => present(session, '[data-testid="notes-sidebar"]'),
    60_000,
  );
}

/** Types at the end of the open document, as the browser's own text insertion, which the editor
 * takes as typing (keys sent through the driver do not reach a content-editable element in this
 * web view). Returns once the text is in the editor. */
export async function typeAtEndOfDocument(session: Session, text: string): Promise<void> {
  await waitFor('the editor', () => present(session, editorSelector), 60_000);
  await session.execute(
    `const target = document.querySelector(arguments[0]);
     target.focus();
     const range = document.createRange();
     range.selectNodeContents(target.querySelector('[data-slate-node="text"]'));
     range.collapse(false);
     getSelection().removeAllRanges();
     getSelection().addRange(range);`,
    editorSelector,
  );
  // The editor takes up the new selection on the next selection change event.
  await new Promise((r) => setTimeout(r, 200));
  await session.execute(`document.execCommand('insertText', false, arguments[0]);`, text);
  await waitFor('the typed text', () =>
    session.execute<boolean>(
      `return document.querySelector(arguments[0]).textContent.includes(arguments[1]);`,
      editorSelector,
      text,
    ),
  );
}
