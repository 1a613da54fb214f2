import toast from 'react-hot-toast';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { makeStore } from '../app/store';
import { LineStreamReader } from '../core/lineStream';
import type { TabEntry } from '../core/uiSlice';
import { sendMessage } from './chatOperations';
import {
  setActiveChatId,
  STREAMING_MEMBER,
  type ChatState,
  type ChatSummary,
  type MessageRecord,
} from './chatSlice';
import {
  applyStreamEvent,
  CUT_OFF_NOTE_HTML,
  EMPTY_STREAMED_ANSWER,
  growingHtml,
} from './streamedAnswer';
import { deferred } from '../test/deferred';
import { fakeWrapperService } from '../test/fakeService';
import { aiTab, chatPreload, summary } from './testing/chatState';
import { envelopeStream, fakeChatStream } from './testing/fakeChatStream';

let stream: ReturnType<typeof fakeChatStream> | undefined;
let wrapper: ReturnType<typeof fakeWrapperService> | undefined;
let toastError: ReturnType<typeof vi.spyOn>;
let toastSuccess: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  toastError = vi.spyOn(toast, 'error');
  toastSuccess = vi.spyOn(toast, 'success');
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'log').mockImplementation(() => {});
  // The rename after a proposed title goes through the request wrapper.
  wrapper = fakeWrapperService(() => ({ Status: 200, Message: '' }));
});
afterEach(() => {
  stream?.restore();
  wrapper?.restore();
  stream = undefined;
  vi.restoreAllMocks();
});

const chat = (chat_id: number, extra: Partial<ChatSummary> = {}): ChatSummary =>
  summary(chat_id, { model_name: 'deepseek-chat', model_type: 'deepseek', ...extra });
const tab = aiTab;
const storeWith = (chatState: Partial<ChatState>, openTabs: TabEntry[] = []) =>
  makeStore(chatPreload(chatState, openTabs));

const reply = (chat_id: number, extra: Record<string, unknown> = {}) => ({
  Status: 200,
  Message: '',
  Result: '<p>答</p>',
  ReasonContent: 'thinking',
  message_id: 'm9',
  message_idx: 3,
  is_collapse: false,
  chat_id,
  ...extra,
});

const line = (code: string, value: unknown) => `${code}:${JSON.stringify(value)}\n`;
const parts = [{ type: 'text' as const, text: 'hi &amp; bye' }];
const growing = (messages: MessageRecord[]) => messages.find((m) => STREAMING_MEMBER in m);

describe('the streamed answer as it arrives', () => {
  const BODY =
    line('2', [{ reasoning: '想' }]) +
    line('0', '# 标') +
    line('2', [{ html: '<h1>标</h1>' }]) +
    line('0', '题\n\n`a<b`') +
    line('2', [{ reasoning: '一想' }]) +
    line('2', [{ reply: reply(1, { Result: '<h1>标题</h1><p><code>a&lt;b</code></p>' }) }]) +
    line('d', { finishReason: 'stop' });
  const bytes = new TextEncoder().encode(BODY);

  function readCut(offsets: number[]) {
    const reader = new LineStreamReader();
    let answer = EMPTY_STREAMED_ANSWER;
    const shown: string[] = [];
    let from = 0;
    for (const at of [...offsets, bytes.length]) {
      for (const event of reader.push(bytes.slice(from, at))) {
        answer = applyStreamEvent(answer, event);
        shown.push(growingHtml(answer));
      }
      from = at;
    }
    for (const event of reader.end()) answer = applyStreamEvent(answer, event);
    return { answer, shown };
  }

  it.each([
    ['in one piece', []],
    ['inside a Chinese character', [20]],
    ['after every byte', [...Array(bytes.length).keys()].slice(1)],
    ['inside the reply line', [BODY.indexOf('reply') + 3]],
  ])('comes out the same when cut %s', (_name, offsets) => {
    const { answer, shown } = readCut(offsets);
    expect(answer.reasoning).toBe('想一想');
    expect(answer.reply?.Result).toBe('<h1>标题</h1><p><code>a&lt;b</code></p>');
    expect(answer.finished).toBe(true);
    expect(answer.failure).toBeNull();
    // The text after the last HTML is shown as text: never as markup.
    expect(shown).toContain('<h1>标</h1><p class="stream-tail">题\n\n`a&lt;b`</p>');
    expect(shown[0]).toBe('');
  });
});

describe('chat/sendMessage', () => {
  it('sends nothing and adds nothing when no conversation is open or it is not in the history', async () => {
    for (const [active, target] of [
      [null, null],
      [5, 5],
    ] as const) {
      stream = fakeChatStream(() => envelopeStream(reply(1)));
      const store = storeWith({ chatHistory: [chat(1)], activeChatId: active });
      const outcome = await store.dispatch(
        sendMessage({ chat_id: target, messageContent: parts, messageText: 'hi' }),
      );
      expect(outcome.meta.requestStatus).toBe('rejected');
      expect(stream.calls).toEqual([]);
      expect(store.getState().chat.messages).toEqual([]);
      stream.restore();
    }
  });

  it('posts the model, the context records with content and the new message, streamed', async () => {
    stream = fakeChatStream(() => envelopeStream(reply(1)));
    const loaded: MessageRecord[] = [
      { role: 'user', message_html: 'a', message_id: 1, content: [{ type: 'text', text: 'a' }] },
      { role: 'assistant', message_html: 'b', message_id: 2 },
      { role: 'assistant', message_html: 'c', message_id: 3, content: '' },
    ];
    const store = storeWith({
      chatHistory: [chat(1, { model_name: '' })],
      activeChatId: 1,
      messages: loaded,
    });
    localStorage.setItem('token', 'tok');
    const outcome = await store.dispatch(
      sendMessage({ chat_id: 1, messageContent: parts, messageText: 'hi &amp; bye' }),
    );
    localStorage.removeItem('token');
    expect(outcome.payload).toBe('answered');
    expect(stream.calls[0].path).toBe('/api/vip/ai/chats');
    expect(stream.calls[0].headers.Authorization).toBe('Bearer tok');
    expect(stream.calls[0].body).toEqual({
      model: 'gpt-4o-mini',
      messages: [loaded[0], { content: parts, role: 'user' }],
      stream: true,
      chat_id: 1,
    });
    expect(store.getState().chat.messages.slice(3)).toEqual([
      { message_html: 'hi &amp; bye', role: 'user' },
      {
        message_html: '<p>答</p>',
        message_id: 'm9',
        message_idx: 3,
        is_collapse: false,
        reasoning_content: 'thinking',
        role: 'assistant',
      },
    ]);
  });

  it('shows the answer in its row as it grows, then puts the stored record in its place', async () => {
    const gates = [deferred<void>(), deferred<void>(), deferred<void>()];
    stream = fakeChatStream(() => [
      line('0', '你'),
      gates[0].promise,
      line('2', [{ reasoning: '想' }]) + line('0', '好 <b>'),
      gates[1].promise,
      line('2', [{ html: '<p>你好 &lt;b&gt;</p>' }]),
      gates[2].promise,
      ...envelopeStream(reply(1, { Result: '<p>你好 &lt;b&gt;</p>' })),
    ]);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    try {
      const store = storeWith({ chatHistory: [chat(1)], activeChatId: 1 });
      const sending = store.dispatch(
        sendMessage({ chat_id: 1, messageContent: parts, messageText: 'q' }),
      );
      const row = () => growing(store.getState().chat.messages);
      await vi.waitFor(() => expect(row()?.message_html).toBe('<p class="stream-tail">你</p>'));
      gates[0].resolve();
      // Drawn again once the interval has passed, with the newer text escaped.
      await vi.advanceTimersByTimeAsync(100);
      await vi.waitFor(() =>
        expect(row()).toMatchObject({
          message_html: '<p class="stream-tail">你好 &lt;b&gt;</p>',
          reasoning_content: '想',
        }),
      );
      gates[1].resolve();
      await vi.advanceTimersByTimeAsync(100);
      await vi.waitFor(() => expect(row()?.message_html).toBe('<p>你好 &lt;b&gt;</p>'));
      expect(store.getState().chat.messages).toHaveLength(2);
      gates[2].resolve();
      expect((await sending).payload).toBe('answered');
      const { messages } = store.getState().chat;
      expect(growing(messages)).toBeUndefined();
      expect(messages[1]).toMatchObject({
        message_html: '<p>你好 &lt;b&gt;</p>',
        message_id: 'm9',
      });
    } finally {
      vi.useRealTimers();
    }
  });

  it('marks the conversation unread when another one was opened before the answer came', async () => {
    const held = deferred<void>();
    stream = fakeChatStream(() => [line('0', '部分'), held.promise, ...envelopeStream(reply(1))]);
    const store = storeWith({ chatHistory: [chat(1), chat(2)], activeChatId: 1 });
    const sending = store.dispatch(
      sendMessage({ chat_id: 1, messageContent: parts, messageText: 'q' }),
    );
    await vi.waitFor(() => expect(growing(store.getState().chat.messages)).toBeDefined());
    store.dispatch(setActiveChatId(2));
    held.resolve();
    expect((await sending).payload).toBe('unread');
    const state = store.getState().chat;
    expect(state.unreadMessages).toEqual({ '1': true });
    // Nothing of the answer is left in what is shown for the other conversation.
    expect(state.messages).toEqual([{ message_html: 'q', role: 'user' }]);
  });

  it('gives an answer without reasoning an empty reasoning text', async () => {
    stream = fakeChatStream(() => envelopeStream(reply(1, { ReasonContent: undefined })));
    const store = storeWith({ chatHistory: [chat(1)], activeChatId: 1 });
    await store.dispatch(sendMessage({ chat_id: 1, messageContent: parts, messageText: 'q' }));
    expect(store.getState().chat.messages[1].reasoning_content).toBe('');
  });

  it.each([
    { new_title: '新标题', renames: 1 },
    { new_title: '对话1', renames: 0 },
    { new_title: '', renames: 0 },
  ])(
    'a proposed title "$new_title" leads to $renames rename(s)',
    async ({ new_title, renames }) => {
      stream = fakeChatStream(() => envelopeStream(reply(1, { new_title })));
      const store = storeWith({ chatHistory: [chat(1)], activeChatId: 1 }, [tab(1, '对话1')]);
      await store.dispatch(sendMessage({ chat_id: 1, messageContent: parts, messageText: 'q' }));
      expect(wrapper!.to('rename_chat')).toHaveLength(renames);
      if (renames) {
        expect(wrapper!.to('rename_chat')[0].body).toEqual({ chat_id: 1, chat_title: '新标题' });
        expect(store.getState().chat.chatHistory[0].chat_title).toBe('新标题');
        expect(store.getState().ui.openTabs[0].title).toBe('新标题');
        expect(toastSuccess).toHaveBeenCalledWith('重命名成功');
      } else {
        expect(toastSuccess).not.toHaveBeenCalled();
      }
    },
  );

  describe('cancelling', () => {
    it.each([
      {
        name: 'after some text keeps it, marked cut off, with no toast',
        before: [line('2', [{ html: '<p>前半</p>' }]), line('0', '句')],
        outcome: 'cutOff',
        answer: {
          role: 'assistant',
          message_html: `<p>前半</p><p class="stream-tail">句</p>${CUT_OFF_NOTE_HTML}`,
          reasoning_content: '',
        },
      },
      {
        name: 'while only reasoning arrived keeps the reasoning, marked cut off',
        before: [line('2', [{ reasoning: '想到一半' }])],
        outcome: 'cutOff',
        answer: {
          role: 'assistant',
          message_html: CUT_OFF_NOTE_HTML,
          reasoning_content: '想到一半',
        },
      },
      { name: 'before any text adds no answer', before: [], outcome: 'cancelled', answer: null },
    ])('$name', async ({ before, outcome, answer }) => {
      const seen = deferred<void>();
      stream = fakeChatStream(() => [
        ...before,
        Promise.resolve().then(() => seen.resolve()),
        new Promise(() => {}),
      ]);
      const store = storeWith({ chatHistory: [chat(1)], activeChatId: 1 });
      const controller = new AbortController();
      const sending = store.dispatch(
        sendMessage({
          chat_id: 1,
          messageContent: parts,
          messageText: 'q',
          signal: controller.signal,
        }),
      );
      await seen.promise;
      await new Promise((r) => setTimeout(r, 0));
      controller.abort();
      expect((await sending).payload).toBe(outcome);
      expect(stream.aborted).toEqual([true]);
      const expected: MessageRecord[] = [{ message_html: 'q', role: 'user' }];
      if (answer) expected.push(answer as MessageRecord);
      expect(store.getState().chat.messages).toEqual(expected);
      expect(toastError).not.toHaveBeenCalled();
    });
  });

  describe('failures', () => {
    it.each([
      {
        name: 'a failure line before any text',
        script: [line('3', '模型服务商拒绝了 API key')],
        toastText: '模型服务商拒绝了 API key',
        outcome: 'failed',
        answer: null,
      },
      {
        name: 'a refusal envelope in place of the stream (Status 403)',
        plain: { Status: 403, Message: '余额不足' },
        toastText: '余额不足',
        outcome: 'failed',
        answer: null,
      },
      {
        name: 'a failed envelope in place of the stream (Status 500)',
        plain: { Status: 500, Message: '模型超时' },
        toastText: '请求过程中发生错误: 模型超时',
        outcome: 'failed',
        answer: null,
      },
      {
        name: 'a stream the vendor broke: the stored cut-off answer, then why',
        script: [
          line('0', '前半'),
          line('2', [
            { reply: reply(1, { Result: `<p>前半</p>${CUT_OFF_NOTE_HTML}`, cut_off: true }) },
          ]),
          line('3', '连接在回答途中断开'),
        ],
        toastText: '连接在回答途中断开',
        outcome: 'answered',
        answer: { message_html: `<p>前半</p>${CUT_OFF_NOTE_HTML}`, message_id: 'm9' },
      },
      {
        name: 'a connection lost mid-answer: what arrived, marked cut off',
        script: [line('0', '前半')],
        toastText: '请求过程中发生错误: 回答没有完整送达',
        outcome: 'cutOff',
        answer: { message_html: `<p class="stream-tail">前半</p>${CUT_OFF_NOTE_HTML}` },
      },
      {
        name: 'a line outside the protocol',
        script: ['<!doctype html>\n'],
        toastText: '回答的格式无法识别：<!doctype html>',
        outcome: 'failed',
        answer: null,
      },
    ])('$name', async ({ script, plain, toastText, outcome, answer }) => {
      stream = fakeChatStream(() => (plain ? { plain: JSON.stringify(plain) } : script));
      const store = storeWith({ chatHistory: [chat(1)], activeChatId: 1 });
      const sent = await store.dispatch(
        sendMessage({ chat_id: 1, messageContent: parts, messageText: 'q' }),
      );
      expect(sent.payload).toBe(outcome);
      expect(toastError).toHaveBeenLastCalledWith(toastText);
      const { messages } = store.getState().chat;
      expect(messages[0]).toEqual({ message_html: 'q', role: 'user' });
      if (answer) {
        expect(messages).toHaveLength(2);
        expect(messages[1]).toMatchObject(answer);
      } else {
        expect(messages).toHaveLength(1);
      }
      expect(growing(messages)).toBeUndefined();
    });

    it('an expired sign-in ends the sign-in as every other call does', async () => {
      vi.useFakeTimers({ toFake: ['setTimeout'] });
      try {
        localStorage.setItem('token', 'old');
        stream = fakeChatStream(() => ({ plain: JSON.stringify({ Status: 401, Message: '' }) }));
        const store = storeWith({ chatHistory: [chat(1)], activeChatId: 1 });
        const sent = await store.dispatch(
          sendMessage({ chat_id: 1, messageContent: parts, messageText: 'q' }),
        );
        expect(sent.payload).toBe('failed');
        expect(localStorage.getItem('token')).toBeNull();
        expect(toastError).toHaveBeenCalledWith('登录已过期，请重新登录');
      } finally {
        vi.clearAllTimers();
        vi.useRealTimers();
      }
    });
  });
});
