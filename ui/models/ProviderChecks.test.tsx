import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeWrapperService } from '../test/fakeService';
import type { Model } from './modelSlice';
import type { ModelType } from './modelTypeSlice';
import { renderProviderPage } from './testing/renderProviderPage';

const CHECK = '/api/vip/lumo_chat/check_provider';
const DETECT = '/api/vip/lumo_chat/detect_local_providers';
const CREATE_MODEL = '/api/vip/lumo_chat/create_model';
const MODELS = '/api/vip/lumo_chat/get_model_list';

const types: ModelType[] = ['openai', 'embedding', 'qwen'].map((value, i) => ({
  type_id: i + 1,
  type_name: value.toUpperCase(),
  type_value: value,
  description: '',
  model_icon: '',
}));

let models: Model[];
let checkReply: Record<string, unknown>;
let service: ReturnType<typeof fakeWrapperService>;

beforeEach(() => {
  localStorage.setItem('token', 't');
  models = [];
  checkReply = {
    Status: 200,
    Works: true,
    Outcome: 'works',
    Message: '连接成功，该服务提供 2 个模型',
    Models: [{ id: 'gpt-4o-mini' }, { id: 'text-embedding-3-small' }],
  };
  service = fakeWrapperService((path, body) => {
    if (path === '/api/vip/lumo_chat/get_provider_list') {
      return {
        Status: 200,
        Providers: [{ provider_id: 7, provider: 'fake', provider_name: 'Fake', key: 'sk-123' }],
      };
    }
    if (path === DETECT) {
      return {
        Status: 200,
        Probed: true,
        Servers: [
          { name: 'Ollama', baseurl: 'http://127.0.0.1:11434/v1', answered: true, model_count: 2 },
          {
            name: 'LM Studio',
            baseurl: 'http://127.0.0.1:1234/v1',
            answered: false,
            model_count: 0,
          },
        ],
      };
    }
    if (path === CHECK) return checkReply;
    if (path === MODELS) return { Status: 200, Models: models };
    if (path === CREATE_MODEL) {
      const fields = body as Model;
      models = [...models, { ...fields, model_id: models.length + 1 }];
      return { Status: 200, model_id: models.length };
    }
    return { Status: 200 };
  });
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  service.restore();
  localStorage.clear();
  vi.restoreAllMocks();
});

const sent = (path: string) => service.calls.filter((c) => c.path === path).map((c) => c.body);

const renderPage = () =>
  renderProviderPage({ modelType: { modelTypes: types, loading: false, error: null } });

async function openAddForm() {
  renderPage();
  await screen.findAllByTestId('provider-card');
  fireEvent.click(screen.getAllByRole('button', { name: /添加提供商/ })[0]);
  return screen.getByRole('dialog', { name: '添加新提供商' });
}

describe('adding a provider from a preset', () => {
  it('fills the address, name and identifier of a well-known service', async () => {
    const dialog = await openAddForm();
    const picker = within(dialog).getByLabelText('快速填写');
    const option = within(picker).getByRole<HTMLOptionElement>('option', { name: /DeepSeek/ });
    fireEvent.change(picker, { target: { value: option.value } });
    expect(within(dialog).getByPlaceholderText('https://api.openai.com/v1')).toHaveValue(
      'https://api.deepseek.com',
    );
    expect(within(dialog).getByPlaceholderText('例如: openai')).toHaveValue('deepseek');
  });

  it('marks the local servers that answered and fills a chosen one', async () => {
    const dialog = await openAddForm();
    await within(dialog).findByText('本机检测到 1 个模型服务');
    expect(sent(DETECT)).toEqual([{}]);
    const picker = within(dialog).getByLabelText('快速填写');
    expect(within(picker).getByRole('option', { name: /Ollama.*已检测到/ })).toBeEnabled();
    const lmStudio = within(picker).getByRole('option', { name: /LM Studio.*未运行/ });
    const ollama = within(picker).getByRole<HTMLOptionElement>('option', { name: /Ollama/ });
    expect(lmStudio).toBeInTheDocument();
    fireEvent.change(picker, { target: { value: ollama.value } });
    expect(within(dialog).getByPlaceholderText('https://api.openai.com/v1')).toHaveValue(
      'http://127.0.0.1:11434/v1',
    );
    expect(within(dialog).getByPlaceholderText('例如: openai')).toHaveValue('ollama');
  });

  it('tests the connection with what the form holds and shows the sentence', async () => {
    checkReply = {
      Status: 200,
      Works: false,
      Outcome: 'key_refused',
      Message: '模型服务商（api.x.test）拒绝了 API 密钥（HTTP 401）',
      Models: [],
    };
    const dialog = await openAddForm();
    fireEvent.change(within(dialog).getByPlaceholderText('https://api.openai.com/v1'), {
      target: { value: 'https://api.x.test/v1' },
    });
    fireEvent.change(within(dialog).getByPlaceholderText('输入API密钥'), {
      target: { value: 'sk-bad' },
    });
    fireEvent.click(within(dialog).getByRole('button', { name: '测试连接' }));
    const result = await within(dialog).findByTestId('connection-result');
    expect(result).toHaveTextContent('拒绝了 API 密钥');
    expect(result).toHaveAttribute('data-outcome', 'key_refused');
    expect(sent(CHECK)).toEqual([
      { baseurl: 'https://api.x.test/v1', key: 'sk-bad', organization: '', project: '' },
    ]);
  });
});

describe('model discovery', () => {
  async function openDiscovery() {
    const result = renderPage();
    const card = (await screen.findByText('Fake')).closest('[data-testid="provider-card"]')!;
    fireEvent.click(within(card as HTMLElement).getByTitle('发现模型'));
    const dialog = screen.getByRole('dialog', { name: '发现模型 · Fake' });
    return { ...result, dialog };
  }

  it('adds the chosen models in one step with guessed, editable labels and types', async () => {
    const { dialog, success } = await openDiscovery();
    const rows = await within(dialog).findAllByTestId('discovered-model');
    expect(sent(CHECK)).toEqual([{ provider_id: 7 }]);
    expect(rows).toHaveLength(2);
    expect(within(rows[1]).getByLabelText('text-embedding-3-small 的模型类型')).toHaveValue(
      'embedding',
    );
    fireEvent.click(within(rows[1]).getByLabelText('选择 text-embedding-3-small'));
    // Editing a label chooses the row.
    fireEvent.change(within(rows[0]).getByLabelText('gpt-4o-mini 的模型名称'), {
      target: { value: '小模型' },
    });
    fireEvent.click(within(dialog).getByRole('button', { name: '添加所选模型（2）' }));
    await waitFor(() => expect(success).toHaveBeenCalledWith('已添加 2 个模型'));
    expect(sent(CREATE_MODEL)).toEqual([
      {
        model_label: '小模型',
        model_value: 'gpt-4o-mini',
        model_type: 'openai',
        model_provider: 'fake',
      },
      {
        model_label: 'text-embedding-3-small',
        model_value: 'text-embedding-3-small',
        model_type: 'embedding',
        model_provider: 'fake',
      },
    ]);
    expect(sent(MODELS).length).toBeGreaterThanOrEqual(2);
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });

  it('shows why the list could not be read, and offers to try again', async () => {
    checkReply = {
      Status: 200,
      Works: false,
      Outcome: 'not_openai_api',
      Message:
        '该地址（x.test）返回的是网页，不是 OpenAI 兼容的接口，请检查 Base URL（通常以 /v1 结尾）',
      Models: [],
    };
    const { dialog } = await openDiscovery();
    expect(await within(dialog).findByRole('alert')).toHaveTextContent('返回的是网页');
    expect(within(dialog).getByRole('button', { name: '添加所选模型（0）' })).toBeDisabled();
    fireEvent.click(within(dialog).getByRole('button', { name: '重试' }));
    await waitFor(() => expect(sent(CHECK)).toHaveLength(2));
  });
});
