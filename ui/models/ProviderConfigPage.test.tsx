import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import toast from 'react-hot-toast';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeWrapperService, holdRequests } from '../test/fakeService';
import type { Provider } from './providerSlice';
import { renderProviderPage } from './testing/renderProviderPage';

const LIST = '/api/vip/lumo_chat/get_provider_list';
const CREATE = '/api/vip/lumo_chat/create_provider';
const UPDATE = '/api/vip/lumo_chat/update_provider';
const DELETE = '/api/vip/lumo_chat/delete_provider';

let providers: Provider[];
let refuse: Set<string>;
let service: ReturnType<typeof fakeWrapperService>;

beforeEach(() => {
  localStorage.setItem('token', 't');
  providers = [
    {
      provider_id: 1,
      provider: 'openai',
      provider_name: 'OpenAI',
      key: 'sk-abcdefghijkl',
      baseurl: 'https://api.openai.example/v1',
      IsContentArray: 0,
    },
    { provider_id: 2, provider: 'azure', provider_name: 'Azure', key: 'short' },
  ];
  refuse = new Set();
  service = fakeWrapperService((path) => {
    if (refuse.has(path)) return { Status: 500, Message: '服务繁忙' };
    if (path === LIST) return { Status: 200, Providers: providers };
    return { Status: 200 };
  });
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  service.restore();
  localStorage.clear();
  vi.restoreAllMocks();
});

const renderPage = () => renderProviderPage();

const sent = (path: string) => service.calls.filter((c) => c.path === path).map((c) => c.body);

async function openEditOf(name: string) {
  const card = (await screen.findByText(name)).closest('[data-testid="provider-card"]')!;
  fireEvent.click(within(card as HTMLElement).getByTitle('编辑提供商'));
  return screen.getByRole('dialog', { name: '编辑提供商' });
}

describe('provider list', () => {
  it('requests the list with the user id and shows masked keys in sorted cards', async () => {
    renderPage();
    const cards = await screen.findAllByTestId('provider-card');
    expect(sent(LIST)).toEqual([{ user_id: 42 }]);
    expect(cards.map((c) => within(c).getAllByText(/./)[0].textContent)).toEqual([
      'Azure',
      'OpenAI',
    ]);
    expect(screen.getByText('sk-a******ijkl')).toBeInTheDocument();
    expect(screen.getByText('****')).toBeInTheDocument();
    expect(screen.queryByText('sk-abcdefghijkl')).toBeNull();
    expect(screen.getAllByTestId('list-count')[0]).toHaveTextContent('共 2 个提供商');
  });

  it('sorts the table by header, ascending then descending', async () => {
    renderPage();
    await screen.findAllByTestId('provider-card');
    fireEvent.click(screen.getByRole('button', { name: '切换到列表视图' }));
    const names = () =>
      screen
        .getAllByTestId('provider-row')
        .map((r) => (r as HTMLTableRowElement).cells[1].textContent);
    expect(names()).toEqual(['azure', 'openai']);
    fireEvent.click(screen.getByRole('button', { name: /提供商名称/ }));
    expect(names()).toEqual(['openai', 'azure']);
    fireEvent.click(screen.getByRole('button', { name: /Base URL/ }));
    // A missing address sorts as empty text, before any address.
    expect(names()).toEqual(['azure', 'openai']);
  });

  it('the footer keeps its count while a delete is under way', async () => {
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    const { success } = renderPage();
    const card = (await screen.findByText('Azure')).closest('[data-testid="provider-card"]')!;
    const release = holdRequests(DELETE);
    fireEvent.click(within(card as HTMLElement).getByTitle('删除提供商'));
    await waitFor(() => expect(screen.queryByText('Azure')).toBeNull());
    const footer = () => screen.getByText('提供商配置用于连接不同的AI服务').closest('footer');
    expect(footer()).toHaveTextContent('共 2 个提供商');
    release();
    await waitFor(() => expect(success).toHaveBeenCalledWith('提供商删除成功'));
    expect(footer()).toBeInTheDocument();
  });

  it('shows the search empty state and clears it', async () => {
    renderPage();
    await screen.findAllByTestId('provider-card');
    fireEvent.change(screen.getByPlaceholderText('搜索提供商...'), { target: { value: 'zzz' } });
    expect(screen.getByText('没有找到匹配的提供商')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: '清除搜索' }));
    expect(screen.getAllByTestId('provider-card')).toHaveLength(2);
  });
});

describe('provider form', () => {
  it('refuses an empty name or identifier without sending anything', async () => {
    const { error } = renderPage();
    await screen.findAllByTestId('provider-card');
    fireEvent.click(screen.getAllByRole('button', { name: /添加提供商/ })[0]);
    const dialog = screen.getByRole('dialog', { name: '添加新提供商' });
    fireEvent.click(within(dialog).getByRole('button', { name: '添加提供商' }));
    expect(error).toHaveBeenLastCalledWith('请填写供应商名称');
    fireEvent.change(within(dialog).getByPlaceholderText('例如: OpenAI API'), {
      target: { value: 'DeepSeek' },
    });
    fireEvent.click(within(dialog).getByRole('button', { name: '添加提供商' }));
    expect(error).toHaveBeenLastCalledWith('请填写供应商标识');
    expect(sent(CREATE)).toEqual([]);
  });

  it('creates with every field and the user id, then lists again', async () => {
    const { success } = renderPage();
    await screen.findAllByTestId('provider-card');
    fireEvent.click(screen.getAllByRole('button', { name: /添加提供商/ })[0]);
    const dialog = screen.getByRole('dialog');
    fireEvent.change(within(dialog).getByLabelText('展示名称 *'), {
      target: { value: 'DeepSeek' },
    });
    fireEvent.change(within(dialog).getByLabelText('提供商标识 *'), {
      target: { value: 'deepseek' },
    });
    fireEvent.change(within(dialog).getByLabelText('API Key'), { target: { value: 'k-1' } });
    fireEvent.click(within(dialog).getByRole('button', { name: '添加提供商' }));
    await waitFor(() => expect(success).toHaveBeenCalledWith('提供商创建成功'));
    expect(sent(CREATE)).toEqual([
      {
        user_id: 42,
        provider: 'deepseek',
        provider_name: 'DeepSeek',
        key: 'k-1',
        secret: '',
        baseurl: '',
        organization: '',
        project: '',
        IsContentArray: 1,
        provider_icon: '',
      },
    ]);
    expect(screen.queryByRole('dialog')).toBeNull();
    await waitFor(() => expect(sent(LIST)).toHaveLength(2));
  });

  it('keeps the form and what was typed when the service refuses a create', async () => {
    refuse.add(CREATE);
    const { success, error } = renderPage();
    await screen.findAllByTestId('provider-card');
    fireEvent.click(screen.getAllByRole('button', { name: /添加提供商/ })[0]);
    const dialog = screen.getByRole('dialog');
    fireEvent.change(within(dialog).getByLabelText('展示名称 *'), { target: { value: 'Moon' } });
    fireEvent.change(within(dialog).getByLabelText('提供商标识 *'), { target: { value: 'moon' } });
    fireEvent.click(within(dialog).getByRole('button', { name: '添加提供商' }));
    await waitFor(() => expect(error).toHaveBeenLastCalledWith('创建提供商失败'));
    expect(success).not.toHaveBeenCalled();
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    expect(screen.getByLabelText('展示名称 *')).toHaveValue('Moon');
  });

  it('sends nothing when an edit changes nothing', async () => {
    renderPage();
    const dialog = await openEditOf('Azure');
    fireEvent.click(within(dialog).getByRole('button', { name: '更新提供商' }));
    expect(await screen.findByText('未检测到任何更改')).toBeInTheDocument();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(sent(UPDATE)).toEqual([]);
  });

  it('sends only the ticked flag for a record stored with 0', async () => {
    const { success } = renderPage();
    const dialog = await openEditOf('OpenAI');
    const box = within(dialog).getByLabelText('支持内容数组格式');
    expect(box).not.toBeChecked();
    fireEvent.click(box);
    fireEvent.click(within(dialog).getByRole('button', { name: '更新提供商' }));
    await waitFor(() => expect(success).toHaveBeenCalledWith('提供商更新成功'));
    expect(sent(UPDATE)).toEqual([{ user_id: 42, provider_id: 1, IsContentArray: 1 }]);
  });

  it('opens a record without the flag ticked and sends the name alone', async () => {
    renderPage();
    const dialog = await openEditOf('Azure');
    expect(within(dialog).getByLabelText('支持内容数组格式')).toBeChecked();
    fireEvent.change(within(dialog).getByLabelText('展示名称 *'), {
      target: { value: 'Azure OpenAI' },
    });
    fireEvent.click(within(dialog).getByRole('button', { name: '更新提供商' }));
    await waitFor(() => expect(sent(UPDATE)).toHaveLength(1));
    expect(sent(UPDATE)[0]).toEqual({ user_id: 42, provider_id: 2, provider_name: 'Azure OpenAI' });
  });
});

describe('provider icon', () => {
  async function choose(file: File) {
    renderPage();
    await screen.findAllByTestId('provider-card');
    fireEvent.click(screen.getAllByRole('button', { name: /添加提供商/ })[0]);
    fireEvent.change(screen.getByTestId('provider-icon-input'), { target: { files: [file] } });
  }

  it.each([
    [
      'a GIF of any size',
      new File(['GIF89a'], 'a.gif', { type: 'image/gif' }),
      '请上传JPG、PNG或SVG格式的图片',
    ],
    [
      'a 3 MB PNG',
      new File([new Uint8Array(3 * 1024 * 1024)], 'a.png', { type: 'image/png' }),
      '图片大小不能超过2MB',
    ],
  ])('refuses %s', async (_, file, message) => {
    const error = vi.spyOn(toast, 'error');
    await choose(file);
    expect(error).toHaveBeenCalledWith(message);
    expect(screen.queryByAltText('提供商图标')).toBeNull();
    expect(screen.getByRole('button', { name: '上传图标' })).toBeInTheDocument();
  });

  it('keeps a 1.5 MB SVG exactly as read', async () => {
    const svg = `<svg xmlns="http://www.w3.org/2000/svg">${' '.repeat(1.5 * 1024 * 1024)}</svg>`;
    await choose(new File([svg], 'a.svg', { type: 'image/svg+xml' }));
    const preview = await screen.findByAltText('提供商图标');
    const src = preview.getAttribute('src')!;
    expect(src.startsWith('data:image/svg+xml;base64,')).toBe(true);
    expect(atob(src.slice(src.indexOf(',') + 1))).toBe(svg);
    fireEvent.click(screen.getByRole('button', { name: '移除图标' }));
    expect(screen.queryByAltText('提供商图标')).toBeNull();
  });
});

describe('deleting a provider', () => {
  it('asks first; Cancel sends nothing, OK deletes and lists again', async () => {
    const confirm = vi
      .spyOn(window, 'confirm')
      .mockReturnValueOnce(false)
      .mockReturnValueOnce(true);
    const { success } = renderPage();
    const card = (await screen.findByText('OpenAI')).closest('[data-testid="provider-card"]')!;
    fireEvent.click(within(card as HTMLElement).getByTitle('删除提供商'));
    expect(confirm).toHaveBeenCalledWith('确定要删除这个提供商吗？');
    expect(sent(DELETE)).toEqual([]);
    fireEvent.click(within(card as HTMLElement).getByTitle('删除提供商'));
    await waitFor(() => expect(success).toHaveBeenCalledWith('提供商删除成功'));
    expect(sent(DELETE)).toEqual([{ user_id: 42, provider_id: 1 }]);
    await waitFor(() => expect(sent(LIST)).toHaveLength(2));
  });
});
