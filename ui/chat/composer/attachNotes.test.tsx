import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import toast from 'react-hot-toast';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderWithProviders } from '../../test/renderWithProviders';
import { fakeWrapperService } from '../../test/fakeService';
import ChatPage from '../ChatPage';
import { summary, chatPreload } from '../testing/chatState';
import { envelopeStream, fakeChatStream } from '../testing/fakeChatStream';
import { DRAFT_MEMBER, questionDraft } from '../lastTurn';
import UserQuestion from '../conversation/UserQuestion';
import { buildContentParts } from './attachments';

let service: ReturnType<typeof fakeWrapperService> | undefined;
let stream: ReturnType<typeof fakeChatStream> | undefined;

const NOTES = [
  { view_id: 7, name: '旅行计划' },
  { view_id: 8, name: '会议记录' },
];

const listReplies = (path: string) => {
  if (path.endsWith('get_model_list')) {
    const model = { model_id: 1, model_label: 'gpt-4o-mini', model_value: 'gpt-4o-mini' };
    return { Status: 200, Models: [{ ...model, model_type: 'openai', model_provider: 'p' }] };
  }
  if (path.endsWith('get_chat_history')) return { Status: 200, Chats: [summary(1)] };
  if (path.endsWith('get_favorite_chats')) return { Status: 200, FavoriteChats: [] };
  if (path.endsWith('get_model_type_list')) return { Status: 200, ModelTypes: [] };
  if (path.endsWith('get_private_views')) return { Status: 200, Views: NOTES };
  if (path.endsWith('lumo_note/get_favorites')) return { Status: 200, Views: [] };
  return undefined;
};

function renderPage(answer: () => Record<string, unknown>) {
  service = fakeWrapperService((path) => listReplies(path) ?? answer());
  stream = fakeChatStream(() => Promise.resolve(envelopeStream(answer())));
  return renderWithProviders(<ChatPage />, {
    preloadedState: chatPreload({ chatHistory: [summary(1)], activeChatId: 1 }),
  });
}

const textArea = () => screen.getByPlaceholderText('请输入您的消息，按 Enter 发送');
const chips = () =>
  Array.from(document.querySelectorAll('.composer .note-chip')).map((c) => c.textContent);
const sentContent = (call: number) =>
  (stream!.calls[call].body as { messages: Array<{ content: unknown }> }).messages.at(-1)!.content;

async function attach(user: ReturnType<typeof userEvent.setup>, name: string) {
  await user.click(screen.getByRole('button', { name: '附加笔记' }));
  const picker = await screen.findByTestId('note-picker');
  await user.click(await within(picker).findByRole('button', { name }));
  await waitFor(() => expect(screen.queryByTestId('note-picker')).toBeNull());
}

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(toast, 'error');
});
afterEach(() => {
  service?.restore();
  stream?.restore();
  vi.restoreAllMocks();
});

// The picker is clicked through as a user would, which takes a while on a busy machine.
describe('notes attached in the composer', { timeout: 30_000 }, () => {
  it('are picked as chips, removable, each once, and sent by id after the text', async () => {
    renderPage(() => ({ Status: 200, Result: '<p>好</p>', message_id: 9, chat_id: 1 }));
    const user = userEvent.setup();
    await attach(user, '旅行计划');
    await attach(user, '会议记录');
    await attach(user, '旅行计划');
    expect(chips()).toEqual(['📝 旅行计划', '📝 会议记录']);

    await user.click(screen.getByRole('button', { name: '移除笔记「会议记录」' }));
    expect(chips()).toEqual(['📝 旅行计划']);

    fireEvent.change(textArea(), { target: { value: '总结一下' } });
    fireEvent.keyDown(textArea(), { key: 'Enter' });
    await waitFor(() => expect(stream!.calls).toHaveLength(1));
    expect(sentContent(0)).toEqual([
      { type: 'text', text: '总结一下' },
      { type: 'document', document_id: 7 },
    ]);
    expect(chips()).toEqual([]);
    expect(
      (await screen.findByText('附带笔记：「旅行计划」')).closest('.message-row'),
    ).not.toBeNull();
  });

  it('a note alone is sent with Enter, and a failed send gives it back', async () => {
    renderPage(() => ({
      Status: 404,
      Message: '附带的笔记不存在或已删除（编号 8），请移除后再发送',
    }));
    const user = userEvent.setup();
    await attach(user, '会议记录');
    fireEvent.keyDown(textArea(), { key: 'Enter' });
    await waitFor(() => expect(stream!.calls).toHaveLength(1));
    expect(sentContent(0)).toEqual([{ type: 'document', document_id: 8 }]);
    await waitFor(() => expect(chips()).toEqual(['📝 会议记录']));
    expect(toast.error).toHaveBeenCalledWith('附带的笔记不存在或已删除（编号 8），请移除后再发送');
  });
});

describe('a question with notes', () => {
  const loaded = {
    role: 'user' as const,
    message_id: 3,
    message_html: '比较一下',
    attached_documents: [{ id: 7, name: '旅行计划' }, { id: 8, name: '' }, { id: 'bad' }],
  };

  it('shows the notes the service lists under the bubble, and none when there are none', () => {
    const { rerender } = render(<UserQuestion message={loaded} keyword="" isHit={false} />);
    expect(screen.getByText('附带笔记：「旅行计划」「页面 8」')).toBeInTheDocument();
    rerender(
      <UserQuestion message={{ role: 'user', message_html: '无' }} keyword="" isHit={false} />,
    );
    expect(document.querySelector('.attached-notes')).toBeNull();
  });

  it('is sent again or edited with its notes, whether loaded or sent from this composer', () => {
    expect(questionDraft(loaded)).toEqual({
      text: '比较一下',
      attachments: [],
      notes: [
        { id: 7, name: '旅行计划' },
        { id: 8, name: '' },
      ],
    });
    const kept = { text: 'x', attachments: [], notes: [{ id: 7, name: '旅行计划' }] };
    expect(questionDraft({ role: 'user', message_html: 'x', [DRAFT_MEMBER]: kept })).toEqual(kept);
    expect(buildContentParts('x', [], kept.notes)).toEqual([
      { type: 'text', text: 'x' },
      { type: 'document', document_id: 7 },
    ]);
  });
});
