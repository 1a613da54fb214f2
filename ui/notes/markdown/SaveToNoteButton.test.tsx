import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import toast from 'react-hot-toast';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { chatPreload, summary } from '../../chat/testing/chatState';
import { fakeWrapperService } from '../../test/fakeService';
import { renderWithProviders } from '../../test/renderWithProviders';
import SaveToNoteButton from './SaveToNoteButton';

let service: ReturnType<typeof fakeWrapperService>;
beforeEach(() => {
  vi.spyOn(toast, 'success');
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  service?.restore();
  vi.restoreAllMocks();
});

function answering() {
  service = fakeWrapperService((path) => {
    if (path.endsWith('/get_private_views'))
      return {
        Status: 200,
        Views: [
          { view_id: 4, name: '日记' },
          { view_id: 5, name: '读书' },
        ],
      };
    if (path.endsWith('/get_favorites'))
      return { Status: 200, Views: [{ view_id: 5, name: '读书' }] };
    if (path.endsWith('/open_view'))
      return { Status: 200, Document: { name: '读书', view_content: [] } };
    return { Status: 200 };
  });
}

describe('save an answer to a note', () => {
  it('lists a new note and each document once, and saves into the one chosen', async () => {
    answering();
    renderWithProviders(<SaveToNoteButton answerHtml="<p>答</p>" className="" />, {
      preloadedState: chatPreload({
        chatHistory: [summary(2, { chat_title: '旅行' })],
        activeChatId: 2,
      }),
    });
    await userEvent.click(screen.getByRole('button', { name: '保存到笔记' }));
    const picker = await screen.findByTestId('note-picker');
    await waitFor(() =>
      expect(Array.from(picker.querySelectorAll('button')).map((b) => b.textContent)).toEqual([
        '新建笔记「旅行」',
        '读书',
        '日记',
      ]),
    );
    await userEvent.click(screen.getByRole('button', { name: '读书' }));

    // The answer's reader loads on first use, which may take a while on a busy machine.
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('已保存到笔记'), {
      timeout: 15_000,
    });
    expect(screen.queryByTestId('note-picker')).toBeNull();
    expect(service.to('/create_view')).toEqual([]);
    const [save] = service.to('/update_document_content');
    expect(save.body).toMatchObject({ view_id: 5 });
  });

  it('closes without saving when cancelled', async () => {
    answering();
    renderWithProviders(<SaveToNoteButton answerHtml="<p>答</p>" className="" />, {
      preloadedState: chatPreload({}),
    });
    await userEvent.click(screen.getByRole('button', { name: '保存到笔记' }));
    await userEvent.click(await screen.findByRole('button', { name: '取消' }));
    expect(screen.queryByTestId('note-picker')).toBeNull();
    expect(service.to('/update_document_content')).toEqual([]);
  });
});
