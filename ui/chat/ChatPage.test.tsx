import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import toast from 'react-hot-toast';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderWithProviders } from '../test/renderWithProviders';
import ChatPage from './ChatPage';
import { summary, chatPreload } from './testing/chatState';
import { deferred, fakeChatService } from './testing/fakeChatService';

let service: ReturnType<typeof fakeChatService>;
let toastError: ReturnType<typeof vi.spyOn>;
let toastSuccess: ReturnType<typeof vi.spyOn>;

const listReplies = (path: string) => {
  if (path.endsWith('get_chat_history')) return { Status: 200, Chats: [summary(1), summary(2)] };
  if (path.endsWith('get_favorite_chats')) return { Status: 200, FavoriteChats: [] };
  if (path.endsWith('get_model_type_list')) return { Status: 200, ModelTypes: [] };
  return undefined;
};

beforeEach(() => {
  toastError = vi.spyOn(toast, 'error');
  toastSuccess = vi.spyOn(toast, 'success');
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'log').mockImplementation(() => {});
});
afterEach(() => {
  service?.restore();
  delete window.__TESSARO__;
  vi.restoreAllMocks();
});

function renderPage(answer: (path: string, body: unknown) => unknown) {
  service = fakeChatService((path, body) => listReplies(path) ?? answer(path, body));
  return renderWithProviders(<ChatPage />, {
    preloadedState: chatPreload({ chatHistory: [summary(1), summary(2)], activeChatId: 1 }),
  });
}

const textArea = () => screen.getByPlaceholderText('请输入您的消息，按 Enter 发送');
const chatCalls = () => service.to('/api/vip/ai/chats');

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
  });

  it('a send with no open conversation shows the failure toast', async () => {
    service = fakeChatService((path) => listReplies(path) ?? { Status: 200 });
    renderWithProviders(<ChatPage />, {
      preloadedState: chatPreload({ chatHistory: [summary(1)] }),
    });
    const user = userEvent.setup();
    await user.type(textArea(), 'hi{Enter}');
    await waitFor(() => expect(toastError).toHaveBeenCalledWith('发送消息失败，请稍后重试'));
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
