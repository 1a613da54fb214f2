import toast from 'react-hot-toast';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { makeStore } from '../../app/store';
import { initialUiState } from '../../core/uiSlice';
import { fakeWrapperService } from '../../test/fakeService';
import type { ElementNode } from '../editor/documentFormat';
import { documentSaves } from '../saving/documentSaves';
import { saveAnswerToNote } from './noteActions';
import { appendBlocks, markdownFileName, nameFromFile } from './noteBlocks';

let service: ReturnType<typeof fakeWrapperService>;
beforeEach(() => {
  vi.spyOn(toast, 'error');
  vi.spyOn(toast, 'success');
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(async () => {
  await documentSaves.flush(() => undefined);
  service?.restore();
  vi.restoreAllMocks();
});

const WHEN = new Date(2026, 11, 16, 9, 5);
const ANSWER =
  '<h2>计划</h2><ul><li>一</li></ul><p>&lt;script&gt;x()&lt;/script&gt;</p><script>x()</script>';
const SOURCE = {
  type: 'p',
  children: [{ text: '来自对话「旅行」 · 2026-12-16 09:05', italic: true }],
};

const withoutIds = (nodes: unknown) =>
  JSON.parse(JSON.stringify(nodes, (key, v) => (key === 'id' ? undefined : v)));

const saved = () =>
  service.to('/update_document_content').map((c) => c.body as Record<string, unknown>);

describe('an answer saved to a note', () => {
  it('goes to a new document named after the conversation, stored whole', async () => {
    service = fakeWrapperService((path) =>
      path.endsWith('/create_view') ? { Status: 200, view_id: 41 } : { Status: 200 },
    );
    const store = makeStore();
    const id = await store.dispatch(saveAnswerToNote(ANSWER, '旅行', null, WHEN));
    expect(id).toBe(41);
    expect(service.to('/create_view')[0].body).toMatchObject({ name: '旅行' });
    const [save] = saved();
    expect(save.view_id).toBe(41);
    expect(withoutIds(save.view_content)).toEqual([
      SOURCE,
      { type: 'h2', children: [{ text: '计划' }] },
      { type: 'p', listStyleType: 'disc', indent: 1, children: [{ text: '一' }] },
      { type: 'p', children: [{ text: '<script>x()</script>' }] },
    ]);
    expect(toast.success).toHaveBeenCalledWith('已保存到笔记');
  });

  it('goes after the edits an open tab holds, into the tab, replacing a waiting save', async () => {
    service = fakeWrapperService(() => ({ Status: 200 }));
    const edited = [
      { type: 'p', id: 'aaaaa', children: [{ text: '未保存的修改' }] },
      { type: 'p', id: 'bbbbb', children: [{ text: '' }] },
    ];
    const store = makeStore({
      ui: {
        ...initialUiState,
        openTabs: [{ id: 7, title: '日记', type: 'notes', content: edited }],
      },
    });
    documentSaves.schedule(7, edited);
    await store.dispatch(saveAnswerToNote('<p>好</p>', '旅行', 7, WHEN));

    expect(service.to('/open_view')).toEqual([]);
    const saves = saved();
    expect(saves.map((s) => s.view_id)).toEqual([7]);
    const value = saves[0].view_content as ElementNode[];
    expect(withoutIds(value)).toEqual([
      { type: 'p', children: [{ text: '未保存的修改' }] },
      SOURCE,
      { type: 'p', children: [{ text: '好' }] },
    ]);
    expect(store.getState().ui.openTabs[0].content).toEqual(value);
    expect(documentSaves.pendingIds()).toEqual([]);
  });

  it.each([
    [
      'a document still stored as HTML',
      { Status: 200, Document: { name: '旧', view_content: '<p>旧</p>' } },
    ],
    ['a document that cannot be opened', { Status: 500, Message: '坏了' }],
  ])('is refused for %s, which stays as it was', async (_name, opened) => {
    service = fakeWrapperService((path) =>
      path.endsWith('/open_view') ? opened : { Status: 200 },
    );
    const store = makeStore();
    expect(await store.dispatch(saveAnswerToNote('<p>好</p>', '旅行', 9, WHEN))).toBeNull();
    expect(saved()).toEqual([]);
    expect(toast.success).not.toHaveBeenCalled();
  });

  it('says so when the service refuses the save', async () => {
    service = fakeWrapperService((path) =>
      path.endsWith('/open_view')
        ? { Status: 200, Document: { name: '日记', view_content: [] } }
        : { Status: 403, Message: '无权' },
    );
    const store = makeStore();
    expect(await store.dispatch(saveAnswerToNote('<p>好</p>', '旅行', 9, WHEN))).toBeNull();
    expect(toast.error).toHaveBeenCalledWith('保存到笔记失败，请稍后再试');
  });
});

describe('blocks appended to a document', () => {
  it('take the trailing empty paragraph below them and new ids of their own', () => {
    const base = [
      { type: 'p', id: 'x', children: [{ text: 'a' }] },
      { type: 'p', id: 'y', children: [{ text: '' }] },
    ];
    const result = appendBlocks(base, [
      { type: 'code_block', children: [{ type: 'code_line', children: [{ text: 'c' }] }] },
    ]);
    expect(result.map((b) => b.type)).toEqual(['p', 'code_block', 'p']);
    const ids = [result[1].id, (result[1].children[0] as ElementNode).id, result[2].id];
    expect(new Set([...ids, 'x']).size).toBe(4);
    expect(ids.every((id) => typeof id === 'string' && /^[0-9a-z]{1,5}$/.test(id))).toBe(true);
  });

  it('make a missing or empty document a document', () => {
    expect(withoutIds(appendBlocks(undefined, []))).toEqual([
      { type: 'p', children: [{ text: '' }] },
    ]);
  });
});

describe('file names', () => {
  it.each([
    ['旅行/计划', '旅行_计划.md'],
    ['..\\up', '_up.md'],
    ['', '未命名.md'],
    ['a\nb', 'a_b.md'],
  ])('a document named %j is saved as %j', (name, file) => {
    expect(markdownFileName(name)).toBe(file);
  });

  it.each([
    ['读书.md', '读书'],
    ['notes.MARKDOWN', 'notes'],
    ['.md', '导入的笔记'],
    ['plan.v2.md', 'plan.v2'],
  ])('a file %j imports as %j', (file, name) => {
    expect(nameFromFile(file)).toBe(name);
  });
});
