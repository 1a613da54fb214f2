import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { initialUserState } from '../account/userSlice';
import { fakeWrapperService } from '../test/fakeService';
import { renderWithProviders } from '../test/renderWithProviders';
import App from '../app/App';
import { initialUiState } from './uiSlice';

vi.mock('./sectionOperations', () => ({
  sectionOperations: {
    loadLists: vi.fn(),
    loadItem: vi.fn(),
    createItem: vi.fn(),
  },
  registerSection: vi.fn(),
}));

let service: ReturnType<typeof fakeWrapperService>;

beforeEach(() => {
  service = fakeWrapperService(() => ({ Status: 200 }));
  localStorage.clear();
  localStorage.setItem('token', 'tok');
  localStorage.setItem('userInfo', JSON.stringify({ userid: 1, token: 'tok' }));
});
afterEach(() => service.restore());

async function signedInInNotes() {
  // Signed in already, so the main layout shows without the start-up's pass through "/login".
  const result = renderWithProviders(<App />, {
    preloadedState: {
      ui: { ...initialUiState, activeSection: 'notes' },
      user: { ...initialUserState, userInfo: { userid: 1, token: 'tok' } },
    },
  });
  await screen.findByText('请从左侧选择一个文档或创建一个新文档。');
  expect(result.paths).toEqual(['/']);
  return result;
}

const toggleBox = () =>
  act(() => {
    fireEvent.keyDown(window, { key: 'f', ctrlKey: true });
  });

const marked = () =>
  [...document.querySelectorAll('.layout mark.highlight')].map((m) => m.textContent);

describe('global search', () => {
  it('typing marks the layout container, the box label included; "清除" removes all', async () => {
    const { store } = await signedInInNotes();
    toggleBox();
    const field = screen.getByPlaceholderText('全局搜索...');
    await userEvent.type(field, '文档 清');
    expect(store.getState().search.keyword).toBe('文档 清');
    // The marking library comes with the first search.
    await waitFor(() => expect(marked()).toEqual(['清', '文档', '文档']));

    await userEvent.click(screen.getByRole('button', { name: '清除' }));
    expect(field).toHaveValue('');
    expect(store.getState().search.keyword).toBe('');
    expect(marked()).toEqual([]);
    expect(screen.queryByRole('button', { name: '清除' })).toBeNull();
  });

  it('only spaces marks nothing; closing and reopening keeps the keyword and its marks', async () => {
    const { store } = await signedInInNotes();
    toggleBox();
    await userEvent.type(screen.getByPlaceholderText('全局搜索...'), '左侧');
    await waitFor(() => expect(marked()).toEqual(['左侧']));
    toggleBox();
    expect(screen.queryByPlaceholderText('全局搜索...')).toBeNull();
    expect(marked()).toEqual(['左侧']);

    toggleBox();
    const field = screen.getByPlaceholderText('全局搜索...');
    expect(field).toHaveValue('左侧');
    await userEvent.clear(field);
    await userEvent.type(field, '   ');
    expect(store.getState().search.keyword).toBe('   ');
    expect(marked()).toEqual([]);
  });

  it('Enter sets the keyword from the field', async () => {
    const { store } = await signedInInNotes();
    toggleBox();
    const field = screen.getByPlaceholderText('全局搜索...');
    await userEvent.type(field, '文档');
    act(() => {
      store.dispatch({ type: 'search/setKeyword', payload: 'other' });
    });
    await userEvent.type(field, '{Enter}');
    expect(store.getState().search.keyword).toBe('文档');
  });
});
