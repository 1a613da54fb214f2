import { screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { sectionOperations } from '../core/sectionOperations';
import { makeStore } from '../app/store';
import TabBar from '../core/TabBar';
import { initialUiState, type TabEntry } from '../core/uiSlice';
import { fakeWrapperService } from '../test/fakeService';
import { renderWithProviders } from '../test/renderWithProviders';
import { CHAT_PATHS } from './chatCalls';
import './chatSection';

let service: ReturnType<typeof fakeWrapperService>;
beforeEach(() => {
  service = fakeWrapperService((path) =>
    path === CHAT_PATHS.addChat ? { Status: 200, chat_id: 41 } : { Status: 200, Result: [] },
  );
});
afterEach(() => service.restore());

describe('what the frame starts for the conversations', () => {
  it('both lists, a tab’s conversation by its id, and a new conversation', async () => {
    const store = makeStore();
    sectionOperations.loadLists(store.dispatch, 'ai');
    sectionOperations.loadItem(store.dispatch, 'ai', 7);
    await waitFor(() => expect(service.calls).toHaveLength(3));
    expect(service.calls.map((c) => [c.path, c.body])).toEqual([
      [CHAT_PATHS.history, {}],
      [CHAT_PATHS.favorites, {}],
      [CHAT_PATHS.messages, { chat_id: 7, limit: 40 }],
    ]);
    await waitFor(() => expect(store.getState().chat.activeChatId).toBe(7));

    sectionOperations.createItem(store.dispatch, 'ai');
    await waitFor(() => expect(store.getState().ui.activeViewId).toBe(41));
    expect(store.getState().ui.openTabs.map((t) => [t.id, t.type])).toEqual([[41, 'ai']]);
  });
});

describe('a conversation tab’s icon', () => {
  it('shows the model type icon, a size larger for some types, or the unknown mark', () => {
    const icon = 'data:image/png;base64,AA==';
    const types = ['qwen', 'openai'].map((v, i) => ({
      type_id: i,
      type_name: v,
      type_value: v,
      description: '',
      model_icon: icon,
    }));
    const tab = (id: number, model_type?: string): TabEntry => ({
      id,
      title: `标题 ${id}`,
      type: 'ai',
      content: [],
      ...(model_type ? { model_type } : {}),
    });
    renderWithProviders(<TabBar />, {
      preloadedState: {
        ui: { ...initialUiState, openTabs: [tab(1, 'qwen'), tab(2, 'openai'), tab(3)] },
        modelType: { modelTypes: types, loading: false, error: null },
      },
    });
    const [qwen, openai, unknown] = screen.getAllByRole('tab');
    expect(qwen.querySelector('img')).toHaveClass('w-5', 'h-5');
    expect(openai.querySelector('img')).toHaveClass('w-4', 'h-4');
    expect(within(unknown).getByText('?')).toBeInTheDocument();
  });
});
