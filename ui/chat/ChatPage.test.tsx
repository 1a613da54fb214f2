import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import toast from 'react-hot-toast';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderWithProviders } from '../test/renderWithProviders';
import ChatPage from './ChatPage';
import { NO_MODEL_NOTICE, NO_MODEL_SEND_FAILURE, OPEN_PROVIDER_PAGE } from './modelAvailability';
import { summary, chatPreload } from './testing/chatState';
import { deferred } from '../test/deferred';
import { fakeWrapperService } from '../test/fakeService';
import { envelopeStream, fakeChatStream } from './testing/fakeChatStream';
import { initialModelState, type Model } from '../models/modelSlice';

let service: ReturnType<typeof fakeWrapperService>;
let stream: ReturnType<typeof fakeChatStream> | undefined;
let toastError: ReturnType<typeof vi.spyOn>;
let toastSuccess: ReturnType<typeof vi.spyOn>;

const model = (model_id: number, model_label: string, model_type = 'openai') => ({
  model_id,
  model_label,
  model_value: model_label,
  model_type,
  model_provider: 'p',
});

// The signed-in user has the default model unless a test gives another list.
let userModels: unknown[] = [];

const listReplies = (path: string) => {
  if (path.endsWith('get_model_list')) return { Status: 200, Models: userModels };
  if (path.endsWith('get_chat_history')) return { Status: 200, Chats: [summary(1), summary(2)] };
  if (path.endsWith('get_favorite_chats')) return { Status: 200, FavoriteChats: [] };
  if (path.endsWith('get_model_type_list')) return { Status: 200, ModelTypes: [] };
  return undefined;
};

beforeEach(() => {
  userModels = [model(1, 'gpt-4o-mini')];
  toastError = vi.spyOn(toast, 'error');
  toastSuccess = vi.spyOn(toast, 'success');
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'log').mockImplementation(() => {});
});
afterEach(() => {
  service?.restore();
  stream?.restore();
  delete window.__TESSARO__;
  vi.restoreAllMocks();
});

/**
 * The service for the page: the list replies, then `answer` for every call; the chat call's
 * envelope comes back as the line stream the service sends for it.
 */
function fakeServices(answer: (path: string, body: unknown) => unknown) {
  service = fakeWrapperService((path, body) => listReplies(path) ?? answer(path, body));
  stream = fakeChatStream(async (body) =>
    envelopeStream((await answer('/api/vip/ai/chats', body)) as Record<string, unknown>),
  );
}

function renderPage(answer: (path: string, body: unknown) => unknown) {
  fakeServices(answer);
  return renderWithProviders(<ChatPage />, {
    preloadedState: chatPreload({ chatHistory: [summary(1), summary(2)], activeChatId: 1 }),
  });
}

const textArea = () => screen.getByPlaceholderText('请输入您的消息，按 Enter 发送');
const chatCalls = () => stream?.calls ?? [];

describe('composer sending', () => {
  it('sends the trimmed text escaped and shows it in the bubble as typed', async () => {
    renderPage(() => ({ Status: 200, Result: '<p>ok</p>', message_id: 5, chat_id: 1 }));
    const user = userEvent.setup();
    await user.type(textArea(), '  a < & b  {Enter}');
    await waitFor(() => expect(chatCalls()).toHaveLength(1));
    const body = chatCalls()[0].body as { messages: Array<{ content: unknown }> };
    expect(body.messages).toEqual([
      { content: [{ type: 'text', text: 'a &lt; &amp; b' }], role: 'user' },
    ]);
    expect(textArea()).toHaveValue('');
    const bubble = document.querySelector('.user-bubble')!;
    expect(bubble.textContent).toBe('a < & b');
    await screen.findByText('ok');
  });

  it('a text of spaces sends nothing; Shift+Enter adds a line break', async () => {
    renderPage(() => ({ Status: 200 }));
    const user = userEvent.setup();
    await user.type(textArea(), '   {Enter}');
    await user.type(textArea(), 'x{Shift>}{Enter}{/Shift}y');
    expect(textArea()).toHaveValue('   x\ny');
    expect(chatCalls()).toEqual([]);
    expect(screen.getByRole('button', { name: '发送提示' })).toBeInTheDocument();
  });

  it('enables the send button only once the text has settled for 300 ms', async () => {
    renderPage(() => ({ Status: 200 }));
    const send = screen.getByRole('button', { name: '发送提示' });
    fireEvent.change(textArea(), { target: { value: 'hello' } });
    expect(send).toBeDisabled();
    await waitFor(() => expect(send).toBeEnabled(), { timeout: 1000 });
  });

  it('cancelling returns the send button at once and adds no answer or toast', async () => {
    const held = deferred<unknown>();
    renderPage(() => held.promise);
    const user = userEvent.setup();
    await user.type(textArea(), 'slow{Enter}');
    await user.click(await screen.findByRole('button', { name: '取消发送' }));
    expect(screen.getByRole('button', { name: '发送提示' })).toBeInTheDocument();
    held.resolve({ Status: 200, Result: '<p>late</p>', chat_id: 1 });
    await act(() => new Promise((r) => setTimeout(r, 50)));
    expect(screen.queryByText('late')).toBeNull();
    expect(document.querySelectorAll('.user-bubble')).toHaveLength(1);
    expect(toastError).not.toHaveBeenCalled();
    // No answer came: what was typed is back, ready to send again.
    expect(textArea()).toHaveValue('slow');
  });
});

describe('sending from the empty page', () => {
  function renderEmptyPage(answer: (path: string, body: unknown) => unknown) {
    fakeServices(answer);
    return renderWithProviders(<ChatPage />, {
      preloadedState: {
        ...chatPreload({ chatHistory: [summary(1)] }),
        // The list as the sign-in loaded it.
        model: { ...initialModelState, models: userModels as Model[], listLoaded: true },
      },
    });
  }
  const modelButton = () => document.querySelector('.model-button') as HTMLElement;

  it('starts "新对话" with the model on the model button and sends the message into it', async () => {
    // The user has no model named like the default: the page offers their own.
    userModels = [model(7, 'Embed', 'embedding'), model(8, 'Fast', 'deepseek')];
    const { store } = renderEmptyPage((path, body) => {
      if (path.endsWith('add_chat')) return { Status: 200, chat_id: 42 };
      if (path.endsWith('update_chat_model')) return { Status: 200 };
      if (path.endsWith('/ai/chats')) {
        return { Status: 200, Result: '<p>答案</p>', message_id: 9, chat_id: 42 };
      }
      return { Status: 200, body };
    });
    await waitFor(() => expect(modelButton().textContent).toBe('Fast'));
    const user = userEvent.setup();
    await user.type(textArea(), '你好{Enter}');
    await screen.findByText('答案');
    expect(service.to('add_chat')[0].body).toMatchObject({ chat_title: '新对话' });
    expect(service.to('update_chat_model')[0].body).toEqual({
      chat_id: 42,
      model_name: 'Fast',
      model_type: 'deepseek',
    });
    expect(chatCalls()[0].body).toMatchObject({ model: 'Fast', chat_id: 42 });
    expect(store.getState().chat.activeChatId).toBe(42);
    expect(store.getState().chat.chatHistory[0]).toMatchObject({ chat_id: 42, model_name: 'Fast' });
    expect(textArea()).toHaveValue('');
  });

  it("a model chosen on the empty page is the new conversation's model", async () => {
    userModels = [model(1, 'gpt-4o-mini'), model(2, 'R1', 'deepseek')];
    renderEmptyPage((path) => {
      if (path.endsWith('add_chat')) return { Status: 200, chat_id: 5 };
      if (path.endsWith('/ai/chats')) return { Status: 200, Result: '<p>ok</p>', chat_id: 5 };
      return { Status: 200 };
    });
    const user = userEvent.setup();
    await waitFor(() => expect(modelButton().textContent).toBe('gpt-4o-mini'));
    await user.click(modelButton());
    await user.click(await screen.findByRole('button', { name: 'R1' }));
    expect(modelButton().textContent).toBe('R1');
    await user.type(textArea(), 'q{Enter}');
    await screen.findByText('ok');
    expect(chatCalls()[0].body).toMatchObject({ model: 'R1', chat_id: 5 });
  });

  it('a second Enter while the conversation is being made goes into the same one', async () => {
    const gate = deferred<void>();
    let answers = 0;
    renderEmptyPage((path) => {
      if (path.endsWith('add_chat')) return gate.promise.then(() => ({ Status: 200, chat_id: 8 }));
      answers += 1;
      return { Status: 200, Result: `<p>答${answers}</p>`, message_id: answers, chat_id: 8 };
    });
    const user = userEvent.setup();
    await user.type(textArea(), '一{Enter}');
    await user.type(textArea(), '二{Enter}');
    gate.resolve();
    await screen.findByText('答2');
    expect(service.to('add_chat')).toHaveLength(1);
    expect(chatCalls().map((c) => (c.body as { chat_id: number }).chat_id)).toEqual([8, 8]);
  });

  it.each([
    {
      case: 'the conversation cannot be created',
      answer: (path: string) => (path.endsWith('add_chat') ? { Status: 500, Message: '坏了' } : {}),
      toast: '创建新对话失败，请稍后重试',
    },
    {
      case: 'the model of the new conversation cannot be stored',
      answer: (path: string) =>
        path.endsWith('add_chat')
          ? { Status: 200, chat_id: 3 }
          : path.endsWith('update_chat_model')
            ? { Status: 403, Message: 'no' }
            : {},
      toast: '更新模型失败，请稍后重试',
      models: [model(2, 'R1', 'deepseek')],
    },
    {
      case: 'the answer fails',
      answer: (path: string) =>
        path.endsWith('add_chat')
          ? { Status: 200, chat_id: 3 }
          : { Status: 403, Message: '请在模型配置页面添加模型' },
      toast: '请在模型配置页面添加模型',
    },
  ])('when $case the text and the attachment stay in the composer', async (row) => {
    if (row.models) userModels = row.models;
    // The reply waits until the user has typed on after sending.
    const gate = deferred<void>();
    renderEmptyPage((path) => gate.promise.then(() => row.answer(path)));
    fireEvent.change(screen.getByTestId('composer-file-input'), {
      target: { files: [new File(['abc'], 'a.png', { type: 'image/png' })] },
    });
    await screen.findByAltText('Upload Preview 0');
    const user = userEvent.setup();
    await user.type(textArea(), '别丢了');
    // Typed after sending, before the failure: kept after the returned text.
    fireEvent.keyDown(textArea(), { key: 'Enter' });
    await user.type(textArea(), '还有这句');
    gate.resolve();
    await waitFor(() => expect(toastError).toHaveBeenCalledWith(row.toast));
    await waitFor(() => expect(textArea()).toHaveValue('别丢了\n还有这句'));
    expect(screen.getByAltText('Upload Preview 0').getAttribute('src')).toBe(
      'data:image/png;base64,YWJj',
    );
    await waitFor(() =>
      expect(screen.getByRole('button', { name: '发送提示' })).toBeInTheDocument(),
    );
  });

  it('with no model the page says so, a send keeps everything, and one click opens the provider page', async () => {
    userModels = [];
    const { store } = renderEmptyPage(() => ({ Status: 200 }));
    await screen.findByText(NO_MODEL_NOTICE);
    const user = userEvent.setup();
    await user.type(textArea(), '你好{Enter}');
    expect(toastError).toHaveBeenCalledWith(NO_MODEL_SEND_FAILURE);
    expect(textArea()).toHaveValue('你好');
    expect(service.to('add_chat')).toEqual([]);
    expect(chatCalls()).toEqual([]);
    await user.click(screen.getByRole('button', { name: OPEN_PROVIDER_PAGE }));
    expect(store.getState().ui.activeSection).toBe('settings');
  });
});

describe('after the answer', () => {
  const loaded = [
    { role: 'user', message_html: '旧问题', message_id: 1 },
    { role: 'assistant', message_html: '<p>旧答案</p>', message_id: 2 },
    { role: 'user', message_html: 'a &amp; b<br>第二行', message_id: 3 },
    { role: 'assistant', message_html: '<p>答 <strong>一</strong></p><p>二</p>', message_id: 4 },
  ] as const;

  function renderAnswered(answer: (path: string, body: unknown) => unknown) {
    fakeServices(answer);
    return renderWithProviders(<ChatPage />, {
      preloadedState: chatPreload({
        chatHistory: [summary(1)],
        activeChatId: 1,
        messages: loaded.map((m) => ({ ...m })),
      }),
    });
  }

  it('every answer can be copied whole; only the last one regenerated, only the last question edited', async () => {
    renderAnswered(() => ({ Status: 200 }));
    // Its own clipboard stands in for the system's.
    const user = userEvent.setup();
    const copies = screen.getAllByRole('button', { name: '复制回答' });
    expect(copies).toHaveLength(2);
    expect(screen.getAllByRole('button', { name: '重新生成' })).toHaveLength(1);
    expect(screen.getAllByRole('button', { name: '编辑重发' })).toHaveLength(1);
    await user.click(copies[1]);
    expect(await navigator.clipboard.readText()).toBe('答 一\n\n二');
    expect(await screen.findByRole('button', { name: '已复制' })).toBeInTheDocument();
  });

  it('regenerating sends the last question again and shows the new answer', async () => {
    renderAnswered((path) =>
      path.endsWith('/ai/chats')
        ? { Status: 200, Result: '<p>新答案</p>', message_id: 6, chat_id: 1 }
        : { Status: 200 },
    );
    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: '重新生成' }));
    await screen.findByText('新答案');
    expect(chatCalls()).toHaveLength(1);
    expect(chatCalls()[0].body).toMatchObject({
      chat_id: 1,
      messages: [{ role: 'user', content: [{ type: 'text', text: 'a &amp; b\n第二行' }] }],
    });
    // The regenerated answer is the last one now; the composer was not touched.
    expect(screen.getAllByRole('button', { name: '重新生成' })).toHaveLength(1);
    expect(textArea()).toHaveValue('');
  });

  it('editing takes the last question back into the composer, in front of what is typed', async () => {
    renderAnswered(() => ({ Status: 200 }));
    const user = userEvent.setup();
    await user.type(textArea(), '草稿');
    await user.click(screen.getByRole('button', { name: '编辑重发' }));
    expect(textArea()).toHaveValue('a & b\n第二行\n草稿');
    expect(textArea()).toHaveFocus();
    expect(chatCalls()).toEqual([]);
  });
});

describe('search mode', () => {
  it('Enter searches with the raw text; leaving search mode clears results and highlights', async () => {
    const { store } = renderPage((path) =>
      path.endsWith('/ai/query')
        ? {
            Status: 200,
            Result: { matches: [{ score: 0.9, metadata: { chat_id: 2, message_id: 'm' } }] },
          }
        : { Status: 200 },
    );
    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: '搜索模式' }));
    await user.type(textArea(), 'a&b{Enter}');
    await waitFor(() => expect(store.getState().chat.searchResults).toEqual([2]));
    expect(service.to('/ai/query')[0].body).toEqual({ keyword: 'a&b' });
    expect(textArea()).toHaveValue('');
    expect(chatCalls()).toEqual([]);
    await waitFor(() =>
      expect(document.querySelectorAll('[data-list-type="private"]')).toHaveLength(1),
    );
    await user.click(screen.getByRole('button', { name: '搜索模式' }));
    expect(store.getState().chat.searchResults).toEqual([]);
    expect(store.getState().chat.highlightedMessageIds).toEqual({});
  });
});

describe('attachments', () => {
  const upload = (files: File[]) =>
    fireEvent.change(screen.getByTestId('composer-file-input'), { target: { files } });
  const file = (name: string, size?: number) => {
    const f = new File(['abc'], name, { type: 'image/png' });
    if (size !== undefined) Object.defineProperty(f, 'size', { value: size });
    return f;
  };

  it('refuses files over 100 MB and takes the others', async () => {
    renderPage(() => ({ Status: 200 }));
    upload([file('big.png', 150 * 1024 * 1024)]);
    expect(toastError).toHaveBeenCalledWith('文件大小不能超过 100MB');
    expect(toastSuccess).not.toHaveBeenCalled();
    upload([file('big.png', 150 * 1024 * 1024), file('small.png')]);
    expect(toastSuccess).toHaveBeenCalledWith('文件已成功上传并转换为 Base64');
    const preview = await screen.findByAltText('Upload Preview 0');
    expect(preview.getAttribute('src')).toBe('data:image/png;base64,YWJj');
    expect(screen.queryByAltText('Upload Preview 1')).toBeNull();
  });

  it('an attachment alone is sent with Enter as an image part, then the previews empty', async () => {
    renderPage(() => ({ Status: 200, Result: '', chat_id: 1 }));
    upload([file('a.png')]);
    await screen.findByAltText('Upload Preview 0');
    fireEvent.keyDown(textArea(), { key: 'Enter' });
    await waitFor(() => expect(chatCalls()).toHaveLength(1));
    const body = chatCalls()[0].body as { messages: Array<{ content: unknown }> };
    expect(body.messages[0].content).toEqual([
      { type: 'image_url', image_url: { url: 'data:image/png;base64,YWJj' } },
    ]);
    expect(screen.queryByAltText('Upload Preview 0')).toBeNull();
  });

  it('dropped files are read through the host; unreadable and unknown ones are reported', async () => {
    const handlers = new Map<string, (payload: unknown) => void>();
    const reads: string[] = [];
    window.__TESSARO__ = {
      invoke: vi.fn(async (name: string, args?: Record<string, unknown>) => {
        expect(name).toBe('read_file_as_base64');
        const path = String(args?.filePath);
        reads.push(path);
        // The host's bridge rejects with the bare message string, as here.
        // eslint-disable-next-line @typescript-eslint/only-throw-error
        if (path.includes('missing')) throw 'No such file or directory (os error 2)';
        return 'QUJD';
      }),
      listen: vi.fn(async (event: string, handler: (payload: unknown) => void) => {
        handlers.set(event, handler);
        return handlers.size;
      }),
      unlisten: vi.fn(async () => undefined),
    };
    renderPage(() => ({ Status: 200 }));
    await waitFor(() => expect(handlers.size).toBe(4));

    act(() => handlers.get('drag-enter')!({ paths: ['/x.JPG'], position: { x: 1, y: 1 } }));
    expect(screen.getByText('释放以上传文件')).toBeInTheDocument();
    act(() => handlers.get('drag-leave')!(null));
    expect(screen.queryByText('释放以上传文件')).toBeNull();

    act(() => handlers.get('drag-drop')!({ paths: ['/notes.txt'], position: { x: 1, y: 1 } }));
    expect(toastError).toHaveBeenCalledWith('没有找到有效的文件。');

    act(() =>
      handlers.get('drag-drop')!({
        paths: ['/x.JPG', '/notes.txt', '/missing.png', '/d.pdf'],
        position: { x: 1, y: 1 },
      }),
    );
    await screen.findByAltText('Upload Preview 1');
    expect(reads).toEqual(['/x.JPG', '/missing.png', '/d.pdf']);
    expect(toastError).toHaveBeenCalledWith('读取文件失败: /missing.png');
    expect(toastSuccess).toHaveBeenCalledWith('文件已成功上传并转换为 Base64');
    expect(screen.getByAltText('Upload Preview 0').getAttribute('src')).toBe(
      'data:image/jpeg;base64,QUJD',
    );
    expect(screen.getByAltText('Upload Preview 1').getAttribute('src')).toBe(
      'data:application/pdf;base64,QUJD',
    );
  });
});
