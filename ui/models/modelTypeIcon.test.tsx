import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { modelTypeIcon } from './modelTypeIcon';
import type { ModelType } from './modelTypeSlice';

const types: ModelType[] = [
  { type_id: 1, type_name: 'Qwen', type_value: 'qwen', description: '', model_icon: '' },
  {
    type_id: 2,
    type_name: 'A',
    type_value: 'a',
    description: '',
    model_icon: 'data:image/png;base64,AQ==',
  },
  {
    type_id: 3,
    type_name: 'A2',
    type_value: 'a',
    description: '',
    model_icon: 'data:image/png;base64,Ag==',
  },
];

describe('model type icon', () => {
  it.each([
    ['an unknown value', 'nope'],
    ['a type without icon', 'qwen'],
    ['no value', undefined],
  ])('yields nothing for %s', (_, value) => {
    expect(modelTypeIcon(value, types)).toBeNull();
  });

  it('draws the first matching type with the given class and style', () => {
    const { container } = render(
      <>{modelTypeIcon('a', types, { className: 'w-4 h-4', style: { margin: 4 } })}</>,
    );
    const img = container.querySelector('img')!;
    expect(img.getAttribute('src')).toBe('data:image/png;base64,AQ==');
    expect(img.getAttribute('alt')).toBe('a');
    expect(img.className).toBe('w-4 h-4');
    expect(img.style.margin).toBe('4px');
  });

  it('defaults to the w-5 h-5 class', () => {
    const { container } = render(<>{modelTypeIcon('a', types)}</>);
    expect(container.querySelector('img')!.className).toBe('w-5 h-5');
  });
});
