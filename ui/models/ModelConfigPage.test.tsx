import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import toast from 'react-hot-toast';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeWrapperService, holdRequests } from '../test/fakeService';
import { renderWithProviders } from '../test/renderWithProviders';
import ModelConfigPage from './ModelConfigPage';
import type { Model } from './modelSlice';
import type { ModelType } from './modelTypeSlice';

const P = '/api/vip/lumo_chat/';

let models: Model[];
let types: ModelType[];
let refuse: Set<string>;
let service: ReturnType<typeof fakeWrapperService>;

beforeEach(() => {
  localStorage.setItem('token', 't');
  models = [
    {
      model_id: 1,
      model_label: 'GPT-4o',
      model_value: 'gpt-4o',
      model_type: 'chat',
      model_provider: 'openai',
      provider_name: 'OpenAI',
      is_valid: 1,
    },
    {
      model_id: 2,
      model_label: 'Llava',
      model_value: 'llava:13b',
      model_type: 'vision',
      model_provider: 'ollama',
    },
  ];
  types = [
    { type_id: 1, type_name: '对话', type_value: 'chat', description: '', model_icon: '' },
    {
      type_id: 2,
      type_name: '本地',
      type_value: 'local',
      description: '',
      model_icon: '',
      default_provider: 'ollama',
    },
  ];
  refuse = new Set();
  service = fakeWrapperService((path, body) => {
    if (refuse.has(path)) return { Status: 500, Message: '服务繁忙' };
    const id = (body as { model_id?: number } | undefined)?.model_id;
    switch (path) {
      case `${P}get_model_list`:
        return { Status: 200, Models: models };
      case `${P}get_model_type_list`:
        return { Status: 200, ModelTypes: types };
      case `${P}get_provider_list`:
        return {
          Status: 200,
          Providers: [
            { provider_id: 1, provider: 'openai', provider_name: 'OpenAI', baseurl: '' },
            { provider_id: 2, provider: 'ollama', provider_name: 'Ollama', description: '本机' },
          ],
        };
      case `${P}disable_model`:
        models = models.map((m) => (m.model_id === id ? { ...m, is_valid: 0 } : m));
        return { Status: 200 };
      case `${P}create_model_type`:
        return { Status: 200, TypeId: 9 };
      default:
        return { Status: 200 };
    }
  });
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  service.restore();
  localStorage.clear();
  vi.restoreAllMocks();
});

const sent = (name: string) => service.calls.filter((c) => c.path === P + name).map((c) => c.body);

async function renderPage() {
  const success = vi.spyOn(toast, 'success');
  const error = vi.spyOn(toast, 'error');
  const view = renderWithProviders(<ModelConfigPage />);
  await screen.findAllByTestId('model-card');
  await waitFor(() => expect(sent('get_model_type_list')).toHaveLength(1));
  return { ...view, success, error };
}

const cardOf = (label: string) =>
  screen
    .getAllByTestId('model-card')
    .find((card) => within(card).queryByText(label, { exact: true })) as HTMLElement;

describe('opening the page', () => {
  it('requests models, providers and types one after the other, with empty bodies', async () => {
    await renderPage();
    expect(service.calls.map((c) => [c.path.slice(P.length), c.body])).toEqual([
      ['get_model_list', {}],
      ['get_provider_list', {}],
      ['get_model_type_list', undefined],
    ]);
  });

  it('requests nothing when all three lists are already held', async () => {
    renderWithProviders(<ModelConfigPage />, {
      preloadedState: {
        model: { models, listLoaded: true, loading: false, error: null },
        modelType: { modelTypes: types, loading: false, error: null },
        provider: {
          providers: [{ provider_id: 1, provider: 'openai', provider_name: 'OpenAI' }],
          loading: false,
          error: null,
        },
      },
    });
    expect(screen.getAllByTestId('model-card')).toHaveLength(2);
    await new Promise((r) => setTimeout(r, 20));
    expect(service.calls).toEqual([]);
  });
});

describe('filtering', () => {
  it('narrows by type chip and search, with its own empty state', async () => {
    await renderPage();
    const chips = within(screen.getByTestId('type-chips'));
    expect(chips.getAllByRole('button').map((b) => b.textContent)).toEqual([
      '全部',
      '对话',
      '本地',
      '+',
    ]);
    fireEvent.click(chips.getByRole('button', { name: '本地' }));
    expect(screen.getByText('没有找到匹配的模型')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: '清除搜索' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: '显示全部' }));
    fireEvent.change(screen.getByPlaceholderText('搜索模型...'), { target: { value: 'openai' } });
    expect(screen.getAllByTestId('model-card')).toHaveLength(1);
    expect(screen.getAllByTestId('list-count')[0]).toHaveTextContent('共 1 个模型');
    fireEvent.change(screen.getByPlaceholderText('搜索模型...'), { target: { value: 'nothing' } });
    expect(screen.getByRole('button', { name: '清除搜索' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: '显示全部' })).toBeNull();
  });

  it('shows an unknown type by its raw value', async () => {
    await renderPage();
    expect(within(cardOf('Llava')).getByText('vision')).toBeInTheDocument();
    expect(within(cardOf('GPT-4o')).getByText('对话')).toBeInTheDocument();
  });

  it('sorts the table by name: ascending, descending, ascending', async () => {
    await renderPage();
    fireEvent.click(screen.getByRole('button', { name: '切换到列表视图' }));
    const labels = () =>
      screen
        .getAllByTestId('model-row')
        .map((r) => (r as HTMLTableRowElement).cells[1].textContent);
    expect(labels()).toEqual(['gpt-4o', 'llava:13b']);
    const header = screen.getByRole('button', { name: /模型名称/ });
    const orders = [];
    for (let i = 0; i < 3; i++) {
      fireEvent.click(header);
      orders.push(labels());
    }
    expect(orders).toEqual([
      ['gpt-4o', 'llava:13b'],
      ['llava:13b', 'gpt-4o'],
      ['gpt-4o', 'llava:13b'],
    ]);
  });
});

describe('model form', () => {
  it('refuses empty fields and fills the default provider only into an empty field', async () => {
    const { error } = await renderPage();
    fireEvent.click(screen.getAllByRole('button', { name: /添加模型/ })[0]);
    const dialog = screen.getByRole('dialog', { name: '添加新模型' });
    fireEvent.click(within(dialog).getByRole('button', { name: '添加模型' }));
    expect(error).toHaveBeenCalledWith('请填写所有必填字段');
    const type = within(dialog).getByLabelText('模型类型 *');
    const provider = within(dialog).getByLabelText('提供商 *');
    fireEvent.change(type, { target: { value: 'local' } });
    expect(provider).toHaveValue('ollama');
    fireEvent.change(provider, { target: { value: 'openai' } });
    fireEvent.change(type, { target: { value: 'chat' } });
    fireEvent.change(type, { target: { value: 'local' } });
    expect(provider).toHaveValue('openai');
    expect(sent('create_model')).toEqual([]);
  });

  it('keeps the form open after a failed create, with no success toast', async () => {
    refuse.add(`${P}create_model`);
    const { success, error } = await renderPage();
    fireEvent.click(screen.getAllByRole('button', { name: /添加模型/ })[0]);
    const dialog = screen.getByRole('dialog');
    fireEvent.change(within(dialog).getByLabelText('模型名称 *'), { target: { value: 'Qwen' } });
    fireEvent.change(within(dialog).getByLabelText('模型值 *'), { target: { value: 'qwen-max' } });
    fireEvent.change(within(dialog).getByLabelText('模型类型 *'), { target: { value: 'chat' } });
    fireEvent.change(within(dialog).getByLabelText('提供商 *'), { target: { value: 'openai' } });
    fireEvent.click(within(dialog).getByRole('button', { name: '添加模型' }));
    await waitFor(() => expect(error).toHaveBeenLastCalledWith('创建模型失败'));
    expect(success).not.toHaveBeenCalled();
    expect(within(screen.getByRole('dialog')).getByLabelText('模型名称 *')).toHaveValue('Qwen');
    expect(sent('create_model')).toEqual([
      {
        model_label: 'Qwen',
        model_value: 'qwen-max',
        model_type: 'chat',
        model_provider: 'openai',
      },
    ]);
  });

  it('edits from the panel and updates the panel copy', async () => {
    const { success } = await renderPage();
    fireEvent.click(cardOf('GPT-4o'));
    const panel = screen.getByRole('dialog', { name: '模型详情' });
    fireEvent.click(within(panel).getByRole('button', { name: '编辑' }));
    const form = screen.getByRole('dialog', { name: '编辑模型' });
    fireEvent.change(within(form).getByLabelText('模型名称 *'), {
      target: { value: 'GPT-4o mini' },
    });
    fireEvent.click(within(form).getByRole('button', { name: '更新模型' }));
    await waitFor(() => expect(success).toHaveBeenCalledWith('模型更新成功'));
    expect(sent('update_model')).toEqual([
      {
        model_id: 1,
        model_label: 'GPT-4o mini',
        model_value: 'gpt-4o',
        model_type: 'chat',
        model_provider: 'openai',
      },
    ]);
    expect(screen.queryByRole('dialog', { name: '编辑模型' })).toBeNull();
    expect(
      within(screen.getByRole('dialog', { name: '模型详情' })).getAllByText('GPT-4o mini'),
    ).not.toHaveLength(0);
  });
});

describe('enable, disable, delete', () => {
  it('a disabled model stays, marked, offering enable; the open panel follows', async () => {
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true);
    const { success } = await renderPage();
    fireEvent.click(cardOf('GPT-4o'));
    const panel = screen.getByRole('dialog', { name: '模型详情' });
    expect(within(panel).getByText('已启用')).toBeInTheDocument();
    fireEvent.click(within(panel).getByRole('button', { name: '禁用模型' }));
    expect(confirm).toHaveBeenCalledWith('确定要禁用这个模型吗？禁用后将无法使用该模型');
    await waitFor(() => expect(success).toHaveBeenCalledWith('模型禁用成功'));
    expect(sent('disable_model')).toEqual([{ model_id: 1 }]);
    await waitFor(() => expect(within(cardOf('GPT-4o')).getByText('已禁用')).toBeInTheDocument());
    expect(within(cardOf('GPT-4o')).getByTitle('启用模型')).toBeInTheDocument();
    expect(within(cardOf('GPT-4o')).queryByTitle('禁用模型')).toBeNull();
    expect(
      within(screen.getByRole('dialog', { name: '模型详情' })).getByText('已禁用'),
    ).toBeInTheDocument();
  });

  it('the footer keeps its count while a disable is under way', async () => {
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    const { success } = await renderPage();
    const release = holdRequests(`${P}disable_model`);
    fireEvent.click(within(cardOf('GPT-4o')).getByTitle('禁用模型'));
    await waitFor(() => expect(screen.queryAllByTestId('model-card')).toHaveLength(0));
    const footer = screen.getByText('模型将用于聊天对话和 AI 请求').closest('footer')!;
    expect(footer).toHaveTextContent('共 2 个模型');
    release();
    await waitFor(() => expect(success).toHaveBeenCalledWith('模型禁用成功'));
    expect(screen.getByText('模型将用于聊天对话和 AI 请求').closest('footer')).toHaveTextContent(
      '共 2 个模型',
    );
  });

  it('Cancel in the confirmation sends nothing', async () => {
    vi.spyOn(window, 'confirm').mockReturnValue(false);
    await renderPage();
    fireEvent.click(within(cardOf('Llava')).getByTitle('删除模型'));
    fireEvent.click(within(cardOf('Llava')).getByTitle('禁用模型'));
    expect(sent('delete_model')).toEqual([]);
    expect(sent('disable_model')).toEqual([]);
    // The buttons do not open the panel.
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('a delete closes the panel that shows the model', async () => {
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    const { success } = await renderPage();
    fireEvent.click(cardOf('Llava'));
    const panel = screen.getByRole('dialog', { name: '模型详情' });
    expect(within(panel).getByText('本机')).toBeInTheDocument();
    expect(within(panel).getByText('默认地址')).toBeInTheDocument();
    fireEvent.click(within(panel).getByRole('button', { name: '删除' }));
    await waitFor(() => expect(success).toHaveBeenCalledWith('模型删除成功'));
    expect(screen.queryByRole('dialog', { name: '模型详情' })).toBeNull();
  });
});

describe('model type form', () => {
  async function openTypeForm() {
    const view = await renderPage();
    fireEvent.click(screen.getByTitle('添加新模型类型'));
    return { ...view, dialog: screen.getByRole('dialog', { name: '添加模型类型' }) };
  }

  it.each([
    [204_801, '图片大小不能超过200KB'],
    [204_800, null],
  ])('an icon of %i bytes: %s', async (size, refusal) => {
    const { dialog, error } = await openTypeForm();
    const file = new File([new Uint8Array(size)], 'i.png', { type: 'image/png' });
    fireEvent.change(within(dialog).getByTestId('type-icon-input'), { target: { files: [file] } });
    if (refusal) {
      expect(error).toHaveBeenCalledWith(refusal);
      expect(within(dialog).queryByAltText('图标预览')).toBeNull();
    } else {
      expect(await within(dialog).findByAltText('图标预览')).toBeInTheDocument();
      expect(within(dialog).getByRole('button', { name: '更换图标' })).toBeInTheDocument();
    }
  });

  it('fills the value from the name until the user types one, then creates', async () => {
    const { dialog, success } = await openTypeForm();
    const name = within(dialog).getByLabelText('类型名称 *');
    const value = within(dialog).getByLabelText('类型值 *');
    fireEvent.change(name, { target: { value: 'Local Model' } });
    expect(value).toHaveValue('local_model');
    fireEvent.change(value, { target: { value: 'mine' } });
    fireEvent.change(name, { target: { value: 'Local Models' } });
    expect(value).toHaveValue('mine');
    fireEvent.click(within(dialog).getByRole('button', { name: '添加类型' }));
    await waitFor(() => expect(success).toHaveBeenCalledWith('模型类型创建成功'));
    expect(sent('create_model_type')).toEqual([
      { type_name: 'Local Models', type_value: 'mine', description: '', model_icon: '' },
    ]);
    expect(screen.queryByRole('dialog', { name: '添加模型类型' })).toBeNull();
  });

  it('refuses a missing name or value', async () => {
    const { dialog, error } = await openTypeForm();
    fireEvent.click(within(dialog).getByRole('button', { name: '添加类型' }));
    expect(error).toHaveBeenCalledWith('请填写模型类型名称和类型值');
    expect(sent('create_model_type')).toEqual([]);
  });
});

it('the panel keeps its own copy when the list is requested again', async () => {
  vi.spyOn(window, 'confirm').mockReturnValue(true);
  const { success } = await renderPage();
  fireEvent.click(cardOf('Llava'));
  models = models.map((m) => (m.model_id === 2 ? { ...m, model_label: 'Llava 2' } : m));
  fireEvent.click(within(cardOf('GPT-4o')).getByTitle('禁用模型'));
  await waitFor(() => expect(success).toHaveBeenCalledWith('模型禁用成功'));
  await waitFor(() => expect(cardOf('Llava 2')).toBeTruthy());
  const panel = screen.getByRole('dialog', { name: '模型详情' });
  expect(within(panel).getAllByText('Llava')).not.toHaveLength(0);
  expect(within(panel).queryByText('Llava 2')).toBeNull();
});
