import { describe, expect, it } from 'vitest';
import { reportedPostHeight } from './xPostSize';

const resize = (params: unknown) => ({
  'twttr.embed': { id: 'twitter-widget-0', method: 'twttr.private.resize', params },
});

describe('the height X embed page reports', () => {
  it.each([
    ['a resize message', resize([{ height: 612.4, width: 550 }]), 613],
    ['the same sent as JSON text', JSON.stringify(resize([{ height: 300, width: 550 }])), 300],
    ['an empty drawing (missing post)', resize([{ height: 0, width: 550 }]), 0],
    ['another method', { 'twttr.embed': { method: 'twttr.private.rendered', params: [] } }, null],
    ['no params', resize(undefined), null],
    ['a bad height', resize([{ height: 'tall' }]), null],
    ['a negative height', resize([{ height: -5 }]), null],
    ['an unrelated message', { type: 'embed-size', height: 10 }, null],
    ['unrelated text', 'hello', null],
    ['broken JSON text', '{"twttr.embed":', null],
    ['nothing', null, null],
  ])('%s gives %j', (_name, data, height) => {
    expect(reportedPostHeight(data)).toBe(height);
  });
});
