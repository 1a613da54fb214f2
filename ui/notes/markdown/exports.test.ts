import toast from 'react-hot-toast';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { makeStore } from '../../app/store';
import type { HostBridge } from '../../core/host';
import { initialUiState } from '../../core/uiSlice';
import { initialChatState } from '../../chat/chatSlice';
import { fakeWrapperService } from '../../test/fakeService';
import { exportConversation } from './conversationExport';
import { exportDocument } from './noteActions';

let service: ReturnType<typeof fakeWrapperService>;
let invoke: ReturnType<typeof vi.fn>;

function fakeHost(answer: (args: Record<string, unknown>) => Promise<unknown>) {
  invoke = vi.fn(async (_name: string, args?: Record<string, unknown>) => answer(args ?? {}));
  window.__TESSARO__ = { invoke, listen: vi.fn(), unlisten: vi.fn() } as unknown as HostBridge;
}

beforeEach(() => {
  vi.spyOn(toast, 'error');
  vi.spyOn(toast, 'success');
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  delete window.__TESSARO__;
  service?.restore();
  vi.restoreAllMocks();
});

describe('exporting a document', () => {
  it('hands the open tab’s Markdown and a file name to the save dialog', async () => {
    service = fakeWrapperService();
    fakeHost(async () => '/home/u/计划.md');
    const content = [
      { type: 'h1', children: [{ text: '计划' }] },
      { type: 'p', listStyleType: 'todo', indent: 1, checked: false, children: [{ text: '订票' }] },
    ];
    const store = makeStore({
      ui: { ...initialUiState, openTabs: [{ id: 3, title: '计划', type: 'notes', content }] },
    });
    expect(await store.dispatch(exportDocument(3, '计划/草稿'))).toBe('/home/u/计划.md');
    expect(invoke).toHaveBeenCalledWith('save_file', {
      fileName: '计划_草稿.md',
      text: '# 计划\n\n- [ ] 订票\n',
      title: '导出为 Markdown',
    });
    expect(service.calls).toEqual([]);
    expect(toast.success).toHaveBeenCalledWith('已导出到 /home/u/计划.md');
  });

  it.each([
    [
      'the stored content, HTML included, when no tab is open',
      '<h2>旧</h2><p>文</p>',
      '## 旧\n\n文\n',
    ],
    ['the stored blocks', [{ type: 'p', children: [{ text: '存' }] }], '存\n'],
  ])('writes %s', async (_name, stored, markdown) => {
    service = fakeWrapperService(() => ({
      Status: 200,
      Document: { name: '旧', view_content: stored },
    }));
    fakeHost(async () => '/tmp/x.md');
    await makeStore().dispatch(exportDocument(5, '旧'));
    expect(invoke.mock.calls[0][1]).toMatchObject({ fileName: '旧.md', text: markdown });
  });

  it('says nothing on a cancel and why on a failure', async () => {
    service = fakeWrapperService(() => ({
      Status: 200,
      Document: { name: 'a', view_content: [] },
    }));
    fakeHost(async () => null);
    expect(await makeStore().dispatch(exportDocument(5, 'a'))).toBeNull();
    expect(toast.success).not.toHaveBeenCalled();
    expect(toast.error).not.toHaveBeenCalled();

    fakeHost(async () => {
      throw new Error('Permission denied (os error 13)');
    });
    expect(await makeStore().dispatch(exportDocument(5, 'a'))).toBeNull();
    expect(toast.error).toHaveBeenCalledWith('导出失败：Permission denied (os error 13)');
  });
});

describe('exporting a conversation', () => {
  const chat = { chat_id: 8, chat_title: '旅行' };

  it('writes the open conversation from its messages on screen', async () => {
    service = fakeWrapperService();
    fakeHost(async () => '/tmp/旅行.md');
    const store = makeStore({
      chat: {
        ...initialChatState,
        activeChatId: 8,
        messages: [
          { role: 'user', message_html: '去哪？' },
          { role: 'assistant', message_html: '<p>罗马</p>' },
        ],
      },
    });
    await store.dispatch(exportConversation(chat));
    expect(service.calls).toEqual([]);
    expect(invoke.mock.calls[0][1]).toMatchObject({
      fileName: '旅行.md',
      text: '# 旅行\n\n## 问题\n\n去哪？\n\n## 回答\n\n罗马\n',
    });
  });

  it('loads any other conversation from the service', async () => {
    service = fakeWrapperService(() => ({
      Status: 200,
      Result: [{ role: 'assistant', message_html: '<p>答</p>' }],
    }));
    fakeHost(async () => '/tmp/旅行.md');
    await makeStore().dispatch(exportConversation(chat));
    expect(service.to('/get_chat_messages_html_by_id')[0].body).toEqual({ chat_id: 8 });
    expect(invoke.mock.calls[0][1]).toMatchObject({ text: '# 旅行\n\n## 回答\n\n答\n' });
  });
});
