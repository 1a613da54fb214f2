// What the latency benchmarks do inside the interface, the same in Chromium (standalone service)
// and in the desktop program's web view (embedded front-end). Each is the body of an async
// function that sees its arguments as `args` and returns page-clock times. Keys are dispatched
// as events in the page, so the engine's own input handling is outside every figure in both.

const HELPERS = `
  const now = () => performance.timeOrigin + performance.now();
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const until = async (what, probe, ms = 60000) => {
    const deadline = Date.now() + ms;
    for (;;) {
      const value = probe();
      if (value) return value;
      if (Date.now() > deadline) throw new Error('timed out waiting for ' + what);
      await sleep(10);
    }
  };
  const headers = () => ({
    'Content-Type': 'application/json',
    Authorization: 'Bearer ' + localStorage.getItem('token'),
    deviceid: localStorage.getItem('deviceid') ?? '',
    tel: localStorage.getItem('tel') ?? '',
  });
  // The time of the first change of the tree under root after which check() holds.
  const shownWhen = (root, check, ms = 60000) => new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      observer.disconnect();
      reject(new Error('the text was not shown'));
    }, ms);
    const observer = new MutationObserver(() => {
      if (!check()) return;
      const at = now();
      observer.disconnect();
      clearTimeout(timer);
      resolve(at);
    });
    observer.observe(root, { childList: true, subtree: true, characterData: true });
  });
  const mouseDown = (element) =>
    element.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true }));
  const option = (label) =>
    [...document.querySelectorAll('[aria-label="AI menu"] [role="option"]')].find(
      (row) => row.lastElementChild?.textContent.trim() === label,
    );
`;

/** POSTs `args[1]` to the service path `args[0]` as the signed-in user; the reply's JSON. */
export const API_CALL = `${HELPERS}
  const response = await fetch(args[0], {
    method: 'POST', headers: headers(), body: JSON.stringify(args[1]),
  });
  return response.json();`;

/** The assistant's line stream for the question `args[0]`: when its first `0:` line was read. */
export const FIRST_LINE = `${HELPERS}
  const response = await fetch('/api/vip/ai/chats', {
    method: 'POST',
    headers: headers(),
    body: JSON.stringify({
      messages: [{ role: 'user', content: args[0] }],
      apiKey: '', model: 'gpt-4o-mini', tel: localStorage.getItem('tel') ?? '', system: 'bench',
    }),
  });
  if (!response.ok) throw new Error('the assistant answered HTTP ' + response.status);
  const reader = response.body.getReader();
  const decoder = new TextDecoder();
  let text = '';
  let lineAt;
  for (;;) {
    const { value, done } = await reader.read();
    if (done) break;
    text += decoder.decode(value, { stream: true });
    if (lineAt === undefined && /^0:.*\\n/m.test(text)) lineAt = now();
  }
  if (lineAt === undefined || !/^d:/m.test(text)) throw new Error('no answer: ' + text.slice(0, 200));
  return { lineAt };`;

/** The suggestion endpoint for the prompt `args[0]`: when the call started and ended. */
export const SUGGESTION = `${HELPERS}
  const startAt = now();
  const response = await fetch('/api/ai/copilot', {
    method: 'POST', headers: headers(), body: JSON.stringify({ prompt: args[0], system: 'bench' }),
  });
  const reply = await response.json();
  const endAt = now();
  if (typeof reply.text !== 'string' || reply.text === '') {
    throw new Error('no suggestion: ' + JSON.stringify(reply));
  }
  return { startAt, endAt };`;

/** Puts the caret at the end of the open document (the editor takes it up a moment later). */
export const CARET_AT_END = `${HELPERS}
  const editor = await until('the editor', () =>
    document.querySelector('[data-testid="document-editor"] [data-slate-editor="true"]'));
  const texts = editor.querySelectorAll('[data-slate-string="true"]');
  editor.focus();
  const range = document.createRange();
  range.selectNodeContents(texts[texts.length - 1] ?? editor);
  range.collapse(false);
  getSelection().removeAllRanges();
  getSelection().addRange(range);
  await sleep(300);
  return editor.textContent;`;

/**
 * 续写 in the open document: opens the AI menu (Meta+J), picks 续写, and returns when the
 * document first held the answer's first character `args[0]`; once the answer is complete it is
 * discarded, so every run starts from the same document.
 */
export const CONTINUE_WRITING = `${HELPERS}
  const marker = args[0];
  const editor = document.querySelector('[data-testid="document-editor"] [data-slate-editor="true"]');
  if (editor.textContent.includes(marker)) throw new Error('the document already holds ' + marker);
  window.dispatchEvent(new KeyboardEvent('keydown', {
    key: 'j', code: 'KeyJ', metaKey: true, bubbles: true, cancelable: true,
  }));
  const command = await until('续写 in the AI menu', () => option('续写'), 10000);
  const shown = shownWhen(editor, () => editor.textContent.includes(marker));
  mouseDown(command);
  const shownAt = await shown;
  mouseDown(await until('the finished proposal', () => option('放弃')));
  await until('the menu to close', () => !document.querySelector('[aria-label="AI menu"]'));
  await until('the proposal to go', () => !editor.textContent.includes(marker));
  return { shownAt };`;

/**
 * Sends the question `args[0]` from the chat composer with Enter; returns when Enter was pressed
 * and when a new answer row first held the answer's first character `args[1]`, after the answer
 * has ended with `args[2]` and the composer is free again.
 */
export const CHAT_SEND = `${HELPERS}
  const [question, marker, ending] = args;
  const composer = await until('the composer', () =>
    document.querySelector('textarea[placeholder="请输入您的消息，按 Enter 发送"]'));
  Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(composer, question);
  composer.dispatchEvent(new Event('input', { bubbles: true }));
  await until('the question in the composer', () => composer.value === question);
  await sleep(100);
  const answers = () => document.querySelectorAll('.answer');
  const before = answers().length;
  const newest = () => answers().length > before ? answers()[answers().length - 1] : null;
  const shown = shownWhen(document.body, () => newest()?.textContent.includes(marker));
  const enterAt = now();
  composer.dispatchEvent(new KeyboardEvent('keydown', {
    key: 'Enter', code: 'Enter', keyCode: 13, bubbles: true, cancelable: true,
  }));
  const shownAt = await shown;
  await until('the whole answer', () => newest()?.textContent.includes(ending));
  await until('the composer to be free', () => {
    const field = document.querySelector('textarea[placeholder="请输入您的消息，按 Enter 发送"]');
    return field && field.value === '' && !field.disabled;
  });
  await sleep(300);
  return { enterAt, shownAt };`;

/** Clicks the first element matching `args[0]`; whether there was one. */
export const CLICK = `
  const element = document.querySelector(args[0]);
  element?.click();
  return !!element;`;

/** Types `args[0]` into the open document as the browser's own text insertion; its text. */
export const TYPE_IN_DOCUMENT = `${HELPERS}
  const editor = document.querySelector('[data-testid="document-editor"] [data-slate-editor="true"]');
  if (!editor) return null;
  editor.focus();
  await sleep(300);
  document.execCommand('insertText', false, args[0]);
  await until('the typed text', () => editor.textContent.includes(args[0]), 10000);
  return editor.textContent;`;
