import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import toast from 'react-hot-toast';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderWithProviders } from '../../test/renderWithProviders';
import ModelButton from '../composer/ModelButton';
import { chatPreload, summary } from '../testing/chatState';
import { deferred } from '../../test/deferred';
import { fakeWrapperService } from '../../test/fakeService';
import { NO_MODEL_NOTICE, OPEN_PROVIDER_PAGE } from '../modelAvailability';
import ModelPicker, { type ModelPickerProps } from './ModelPicker';

let service: ReturnType<typeof fakeWrapperService>;
beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  service?.restore();
  vi.restoreAllMocks();
});

const models = [
  {
    model_id: 1,
    model_label: 'GPT(默认模型)',
    model_value: 'gpt',
    model_type: 'openai',
    model_provider: 'p',
  },
  {
    model_id: 2,
    model_label: 'R1',
    model_value: 'r1',
    model_type: 'deepseek',
    model_provider: 'p',
  },
  {
    model_id: 3,
    model_label: 'Off',
    model_value: 'off',
    model_type: 'openai',
    model_provider: 'p',
    is_valid: 0,
  },
];

function picker(props: Partial<ModelPickerProps> & { currentModelName: string }) {
  return (
    <ModelPicker
      markCurrent
      onChooseForNewChat={() => {}}
      onOpenProviderPage={() => {}}
      {...props}
    />
  );
}

describe('model picker', () => {
  it('loads both lists, groups the enabled models and marks the current one', async () => {
    const lists = deferred<unknown>();
    service = fakeWrapperService((path) =>
      path.endsWith('get_model_list')
        ? lists.promise.then(() => ({ Status: 200, Models: models }))
        : { Status: 200, ModelTypes: [] },
    );
    renderWithProviders(picker({ currentModelName: 'R1' }), {
      preloadedState: chatPreload({ isModelDialogOpen: true, activeChatId: 1 }),
    });
    expect(screen.getByText('加载模型中...')).toBeInTheDocument();
    lists.resolve(null);
    await screen.findByText('OpenAI');
    expect(service.to('get_model_list')[0].body).toEqual({});
    expect(service.to('get_model_type_list')[0].body).toBeUndefined();
    expect(screen.getByText('DeepSeek')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Off' })).toBeNull();
    expect(screen.getByRole('button', { name: 'GPT(默认模型)' })).toHaveAttribute(
      'aria-pressed',
      'false',
    );
    expect(screen.getByRole('button', { name: 'R1' })).toHaveAttribute('aria-pressed', 'true');
  });

  it('marks no entry while no conversation is open, even one named like the default', async () => {
    service = fakeWrapperService((path) =>
      path.endsWith('get_model_list')
        ? {
            Status: 200,
            Models: [...models, { ...models[1], model_id: 4, model_label: 'gpt-4o-mini' }],
          }
        : { Status: 200, ModelTypes: [] },
    );
    const onChooseForNewChat = vi.fn();
    renderWithProviders(
      picker({ currentModelName: 'gpt-4o-mini', markCurrent: false, onChooseForNewChat }),
      {
        preloadedState: chatPreload({ isModelDialogOpen: true, activeChatId: null }),
      },
    );
    await screen.findByRole('button', { name: 'gpt-4o-mini' });
    const pressed = screen
      .getAllByRole('button')
      .filter((button) => button.getAttribute('aria-pressed') === 'true');
    expect(pressed).toEqual([]);
    expect(screen.getByRole('button', { name: 'gpt-4o-mini' })).not.toHaveClass('bg-purple-600');
    // Chosen with no conversation open: the next conversation's model, nothing sent.
    await userEvent.setup().click(screen.getByRole('button', { name: 'R1' }));
    expect(onChooseForNewChat).toHaveBeenCalledWith({ model_name: 'R1', model_type: 'deepseek' });
    expect(service.to('update_chat_model')).toEqual([]);
  });

  it('choosing closes at once and reports a refused change', async () => {
    const toastError = vi.spyOn(toast, 'error');
    service = fakeWrapperService((path) => {
      if (path.endsWith('get_model_list')) return { Status: 200, Models: models };
      if (path.endsWith('get_model_type_list')) return { Status: 200, ModelTypes: [] };
      return { Status: 403, Message: 'no' };
    });
    const { store } = renderWithProviders(picker({ currentModelName: 'R1' }), {
      preloadedState: chatPreload({
        isModelDialogOpen: true,
        activeChatId: 4,
        chatHistory: [summary(4)],
      }),
    });
    await userEvent.setup().click(await screen.findByRole('button', { name: 'GPT(默认模型)' }));
    expect(store.getState().chat.isModelDialogOpen).toBe(false);
    await waitFor(() => expect(toastError).toHaveBeenCalledWith('更新模型失败，请稍后重试'));
    expect(service.to('update_chat_model')[0].body).toEqual({
      chat_id: 4,
      model_name: 'GPT(默认模型)',
      model_type: 'openai',
    });
    expect(store.getState().chat.chatHistory[0].model_name).toBe('gpt-4o-mini');
  });

  it.each([
    { case: 'no models at all', list: [], heading: true },
    { case: 'only disabled and embedding models', list: 'unusable', heading: false },
  ])('says so with $case and offers the provider page', async ({ list, heading }) => {
    const Models =
      list === 'unusable'
        ? [
            { ...models[2], model_label: 'Off' },
            { ...models[0], model_id: 7, model_label: 'Vec', model_type: 'embedding' },
          ]
        : list;
    service = fakeWrapperService(() => ({ Status: 200, Models, ModelTypes: [] }));
    const onOpenProviderPage = vi.fn();
    renderWithProviders(picker({ currentModelName: 'x', onOpenProviderPage }), {
      preloadedState: chatPreload({ isModelDialogOpen: true }),
    });
    await screen.findByText(NO_MODEL_NOTICE);
    expect(screen.queryByText('没有可用的模型') !== null).toBe(heading);
    await userEvent.setup().click(screen.getByRole('button', { name: OPEN_PROVIDER_PAGE }));
    expect(onOpenProviderPage).toHaveBeenCalledTimes(1);
  });

  it('the model button leaves out the default marker', () => {
    renderWithProviders(
      <ModelButton
        modelName="GPT(默认模型)"
        modelType="openai"
        modelTypes={[]}
        onClick={() => {}}
      />,
    );
    expect(screen.getByRole('button').textContent).toBe('GPT');
  });
});
