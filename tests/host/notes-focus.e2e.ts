import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Host, waitForInterface } from './host';
import { signInInProgram } from './signIn';
import { clickOn, editorSelector, openNotes, typeAtEndOfDocument } from './support/page';
import { waitFor, type Session } from './webdriver';

// In this web view a text selection put inside the editable element takes the focus with it, so
// an editor that redraws its selection as the focus leaves would pull the focus back from the
// field the user clicked: the field must keep it.

describe('leaving a note being edited', () => {
  const host = new Host();
  let session: Session;

  beforeAll(async () => {
    await host.start();
    session = await host.open();
    await waitForInterface(session);
  });

  afterAll(async () => {
    await session?.close();
    await host.stop();
  });

  const focused = () =>
    session.execute<string>(
      `const active = document.activeElement;
       return active.id || (active.matches(arguments[0]) ? 'editor' : active.tagName);`,
      editorSelector,
    );

  it('for a text field outside it, by a click, gives that field the focus', async () => {
    await signInInProgram(host, session, '13700000071');
    await session.navigate('tessaro://app/');
    await waitForInterface(session);
    await openNotes(session);
    await clickOn(session, '[aria-label="新建文档"]');
    await typeAtEndOfDocument(session, '正在编辑的笔记');
    // A field of the page's own outside the text, as the menus and dialogs have.
    await session.execute(
      `const field = document.createElement('input');
       field.id = 'outside-field';
       field.style.cssText = 'position: fixed; left: 120px; top: 300px; width: 160px; z-index: 100;';
       document.body.append(field);`,
    );
    await session.click(editorSelector);
    await waitFor('the editor focused', async () => (await focused()) === 'editor');

    await session.click('#outside-field');
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect(await focused()).toBe('outside-field');
  });
});
