import { describe, expect, it } from 'vitest';
import { DEFAULT_CHAT_MODEL } from './modelAvailability';
import { givesDraftBack, mergeDraft, planSend, type SendInput } from './sendPlan';

const input = (extra: Partial<SendInput>): SendInput => ({
  escapedText: 'hi',
  attachmentCount: 0,
  activeChatId: null,
  noModel: false,
  emptyPageModel: DEFAULT_CHAT_MODEL,
  ...extra,
});
const fast = { model_name: 'Fast', model_type: 'deepseek' };

describe('what Enter does', () => {
  it.each([
    { case: 'nothing typed or attached', extra: { escapedText: '' }, plan: { kind: 'nothing' } },
    {
      case: 'nothing typed and no model',
      extra: { escapedText: '', noModel: true },
      plan: { kind: 'nothing' },
    },
    {
      case: 'an attachment alone on the empty page',
      extra: { escapedText: '', attachmentCount: 1, emptyPageModel: fast },
      plan: { kind: 'create', model: fast },
    },
    { case: 'text with no model', extra: { noModel: true }, plan: { kind: 'noModel' } },
    {
      case: 'text with no model in an open conversation',
      extra: { noModel: true, activeChatId: 3 },
      plan: { kind: 'noModel' },
    },
    {
      case: 'text in an open conversation',
      extra: { activeChatId: 3, emptyPageModel: fast },
      plan: { kind: 'send', chat_id: 3 },
    },
    {
      case: 'conversation id 0 is open',
      extra: { activeChatId: 0 },
      plan: { kind: 'send', chat_id: 0 },
    },
    {
      case: 'text on the empty page',
      extra: { emptyPageModel: fast },
      plan: { kind: 'create', model: fast },
    },
  ])('$case', ({ extra, plan }) => {
    expect(planSend(input(extra))).toEqual(plan);
  });
});

describe('what comes back into the composer', () => {
  it.each([
    { end: 'answered', back: false },
    { end: 'unread', back: false },
    { end: 'cancelled', back: true },
    { end: 'failed', back: true },
  ] as const)('a send that ended $end gives its draft back: $back', ({ end, back }) => {
    expect(givesDraftBack(end)).toBe(back);
  });

  it.each([
    { returned: '问题', current: '', text: '问题' },
    { returned: '问题', current: '  \n', text: '问题' },
    { returned: '问题', current: '新写的', text: '问题\n新写的' },
    { returned: '', current: '新写的', text: '新写的' },
  ])('"$returned" back into "$current"', ({ returned, current, text }) => {
    expect(mergeDraft(returned, current)).toBe(text);
  });
});
