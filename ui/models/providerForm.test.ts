import { describe, expect, it } from 'vitest';
import {
  changedProviderFields,
  emptyProviderForm,
  providerFormFrom,
  providerFormRefusal,
  providerMatches,
} from './providerForm';
import type { Provider } from './providerSlice';

const record: Provider = {
  provider_id: 7,
  provider: 'openai',
  provider_name: 'OpenAI',
  key: 'sk-secret-key',
  baseurl: 'https://api.example.com/v1',
  IsContentArray: 0,
  extra: 'kept by the service',
};

describe('provider form values', () => {
  it('opens for adding with empty text, the flag set and no icon', () => {
    expect(emptyProviderForm()).toEqual({
      provider_icon: '',
      provider_name: '',
      provider: '',
      key: '',
      secret: '',
      baseurl: '',
      organization: '',
      project: '',
      IsContentArray: 1,
    });
  });

  it('opens for editing with missing fields as "" and a missing flag as 1', () => {
    const { IsContentArray: _, ...withoutFlag } = record;
    expect(providerFormFrom(withoutFlag)).toEqual({
      ...emptyProviderForm(),
      provider: 'openai',
      provider_name: 'OpenAI',
      key: 'sk-secret-key',
      baseurl: 'https://api.example.com/v1',
      IsContentArray: 1,
    });
    expect(providerFormFrom(record).IsContentArray).toBe(0);
  });
});

describe('changedProviderFields', () => {
  it('finds nothing in an untouched form, also for a record without the flag', () => {
    expect(changedProviderFields(record, providerFormFrom(record))).toEqual({});
    const { IsContentArray: _, ...withoutFlag } = record;
    expect(changedProviderFields(withoutFlag, { ...providerFormFrom(withoutFlag) })).toEqual({});
  });

  it.each([
    ['ticking the box of a record stored with 0', { IsContentArray: 1 }],
    ['only the name', { provider_name: 'OpenAI 国际' }],
    ['clearing the address', { baseurl: '' }],
    ['a secret where the record has none', { secret: 's3' }],
    ['name and icon together', { provider_name: 'X', provider_icon: 'data:image/png;base64,AA' }],
  ])('%s sends exactly that', (_, edit) => {
    expect(changedProviderFields(record, { ...providerFormFrom(record), ...edit })).toEqual(edit);
  });

  it('treats an absent flag as 1: unticking is a change, keeping it ticked is not', () => {
    const { IsContentArray: _, ...withoutFlag } = record;
    const values = providerFormFrom(withoutFlag);
    expect(changedProviderFields(withoutFlag, { ...values, IsContentArray: 1 })).toEqual({});
    expect(changedProviderFields(withoutFlag, { ...values, IsContentArray: 0 })).toEqual({
      IsContentArray: 0,
    });
  });

  it('compares the flag as a number when the service sends it as text', () => {
    const textual = { ...record, IsContentArray: '1' as unknown as number };
    expect(
      changedProviderFields(textual, { ...providerFormFrom(textual), IsContentArray: 1 }),
    ).toEqual({});
  });
});

describe('providerFormRefusal', () => {
  it.each([
    [{ provider_name: '', provider: 'x' }, '请填写供应商名称'],
    [{ provider_name: '', provider: '' }, '请填写供应商名称'],
    [{ provider_name: 'X', provider: '' }, '请填写供应商标识'],
    [{ provider_name: 'X', provider: 'x' }, null],
  ])('%o → %s', (fields, refusal) => {
    expect(providerFormRefusal({ ...emptyProviderForm(), ...fields })).toBe(refusal);
  });
});

describe('providerMatches', () => {
  it.each([
    ['', true],
    ['OPENAI', true],
    ['example.com', true],
    ['azure', false],
  ])('search %j → %s', (search, passes) => {
    expect(providerMatches(record, search)).toBe(passes);
  });

  it('skips fields the record does not have', () => {
    const bare = {
      provider_id: 1,
      provider: 'local',
      provider_name: undefined,
    } as unknown as Provider;
    expect(providerMatches(bare, 'loc')).toBe(true);
    expect(providerMatches(bare, 'undefined')).toBe(false);
  });
});
