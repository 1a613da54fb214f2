import { describe, expect, it } from 'vitest';
import type { Model } from '../models/modelSlice';
import {
  DEFAULT_CHAT_MODEL,
  emptyPageModel,
  lacksChatModel,
  shownModel,
} from './modelAvailability';
import { summary } from './testing/chatState';

const model = (model_label: string, model_type: string, is_valid?: number): Model => ({
  model_id: model_label,
  model_label,
  model_value: model_label,
  model_type,
  model_provider: 'p',
  ...(is_valid === undefined ? {} : { is_valid }),
});

const fast = model('Fast', 'deepseek');
const off = model('Off', 'openai', 0);
const embed = model('Embed', 'embedding');
const standard = model('gpt-4o-mini', 'openai');

describe('the models a conversation can talk to', () => {
  it.each([
    { case: 'list not loaded yet', loaded: false, list: [], lacks: false },
    { case: 'loaded and empty', loaded: true, list: [], lacks: true },
    { case: 'only disabled and embedding models', loaded: true, list: [off, embed], lacks: true },
    { case: 'one enabled chat model', loaded: true, list: [off, fast], lacks: false },
  ])('$case: lacks a chat model = $lacks', ({ loaded, list, lacks }) => {
    expect(lacksChatModel(loaded, list)).toBe(lacks);
  });

  it.each([
    {
      case: 'a model chosen on the page wins',
      chosen: { model_name: 'R1', model_type: 'deepseek' },
      list: [standard],
      out: { model_name: 'R1', model_type: 'deepseek' },
    },
    {
      case: 'the list is not known',
      chosen: null,
      list: [fast],
      loaded: false,
      out: DEFAULT_CHAT_MODEL,
    },
    {
      case: 'the user has the default',
      chosen: null,
      list: [fast, standard],
      out: DEFAULT_CHAT_MODEL,
    },
    {
      case: 'else the first enabled chat model',
      chosen: null,
      list: [embed, off, fast, model('Other', 'qwen')],
      out: { model_name: 'Fast', model_type: 'deepseek' },
    },
    {
      case: 'a disabled default does not count',
      chosen: null,
      list: [model('gpt-4o-mini', 'openai', 0), fast],
      out: { model_name: 'Fast', model_type: 'deepseek' },
    },
    { case: 'no chat model at all', chosen: null, list: [embed], out: DEFAULT_CHAT_MODEL },
  ])('empty page model: $case', ({ chosen, list, loaded = true, out }) => {
    expect(emptyPageModel(chosen, list, loaded)).toEqual(out);
  });
});

describe('the model on the model button', () => {
  const next = { model_name: 'Next', model_type: 'qwen' };
  it.each([
    { case: 'no conversation open', id: null, open: undefined, out: next },
    {
      case: "the open conversation's model",
      id: 2,
      open: summary(2, { model_name: 'R1', model_type: 'deepseek' }),
      out: { model_name: 'R1', model_type: 'deepseek' },
    },
    {
      case: 'an open conversation without a model',
      id: 2,
      open: summary(2, { model_name: '', model_type: undefined }),
      out: DEFAULT_CHAT_MODEL,
    },
    {
      case: 'an open conversation missing from the history',
      id: 9,
      open: undefined,
      out: DEFAULT_CHAT_MODEL,
    },
  ])('$case', ({ id, open, out }) => {
    expect(shownModel(id, open, next)).toEqual(out);
  });
});
