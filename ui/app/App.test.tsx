import { screen, waitFor } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeWrapperService } from '../test/fakeService';
import { renderWithProviders } from '../test/renderWithProviders';
import App from './App';

let service: ReturnType<typeof fakeWrapperService>;

// The login page and the signed-in frame are fetched on demand; compiling them for the test
// runner the first time takes longer than a query waits.
beforeAll(() => Promise.all([import('../account/LoginPage'), import('./SignedInLayout')]), 30_000);

beforeEach(() => {
  localStorage.clear();
  service = fakeWrapperService((path) =>
    path.endsWith('get_model_list') ? { Status: 200, Models: [] } : { Status: 200, Providers: [] },
  );
});
afterEach(() => {
  service.restore();
  vi.restoreAllMocks();
});

const settle = () => new Promise((resolve) => setTimeout(resolve, 150));

describe('start-up', () => {
  it('a stored sign-in reaches the main layout through /login, lists requested once', async () => {
    localStorage.setItem('token', 'tok');
    localStorage.setItem('userInfo', JSON.stringify({ userid: 9, token: 'tok', Phone: '1' }));
    const { paths, store } = renderWithProviders(<App />);

    expect(await screen.findByTestId('main-layout', {}, { timeout: 9000 })).toBeInTheDocument();
    await settle();
    await waitFor(() => expect(paths).toEqual(['/', '/login', '/']));
    expect(store.getState().user.userInfo).toMatchObject({ userid: 9, Phone: '1' });
    // The chat section shown next loads its own lists (with an empty body); the sign-in's two
    // lists, asked for the user, come once.
    const signInLists = service.calls.filter(
      (c) => /get_(model|provider)_list$/.test(c.path) && JSON.stringify(c.body) !== '{}',
    );
    expect(signInLists.map((c) => [c.path, c.body])).toEqual([
      ['/api/vip/lumo_chat/get_model_list', { userid: 9 }],
      ['/api/vip/lumo_chat/get_provider_list', { user_id: 9 }],
    ]);
  });

  it('empty storage shows the login page and stays there', async () => {
    const { paths } = renderWithProviders(<App />);
    expect(await screen.findByPlaceholderText('请输入手机号')).toBeInTheDocument();
    await settle();
    expect(paths).toEqual(['/', '/login']);
    expect(service.calls).toEqual([]);
    expect(screen.queryByTestId('main-layout')).toBeNull();
  });

  it.each([
    { name: 'no userInfo', userInfo: null },
    { name: 'userInfo that is not JSON', userInfo: '{oops' },
  ])('a token with $name settles on the login page and drops the half sign-in', async (c) => {
    localStorage.setItem('token', 'stale');
    localStorage.setItem('tel', '13800000000');
    localStorage.setItem('theme', 'dark');
    if (c.userInfo) localStorage.setItem('userInfo', c.userInfo);
    const { paths } = renderWithProviders(<App />);

    expect(await screen.findByPlaceholderText('请输入手机号')).toBeInTheDocument();
    await settle();
    expect(paths).toEqual(['/', '/login']);
    expect(localStorage.getItem('token')).toBeNull();
    expect(localStorage.getItem('tel')).toBeNull();
    expect(localStorage.getItem('userInfo')).toBeNull();
    expect(localStorage.getItem('theme')).toBe('dark');
  });

  it('a user record without a token still opens the main layout', async () => {
    localStorage.setItem('userInfo', JSON.stringify({ userid: 3 }));
    renderWithProviders(<App />);
    expect(await screen.findByTestId('main-layout', {}, { timeout: 9000 })).toBeInTheDocument();
  });

  it('another path shows the title bar over an empty layout container', async () => {
    const { container } = renderWithProviders(<App />, { path: '/elsewhere' });
    await settle();
    expect(screen.getByTestId('titlebar')).toBeInTheDocument();
    await waitFor(() => expect(container.querySelector('.layout')).toBeEmptyDOMElement());
  });

  it('the guard shows the loading text while a sign-in request runs', () => {
    renderWithProviders(<App />, {
      preloadedState: {
        user: {
          phone: '',
          code: '',
          isCodeSent: false,
          timer: 0,
          userInfo: null,
          loading: true,
          error: null,
        },
      },
    });
    expect(screen.getByText('加载中...')).toBeInTheDocument();
  });
});
