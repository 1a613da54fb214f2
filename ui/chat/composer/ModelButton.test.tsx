import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { NO_MODEL_NOTICE } from '../modelAvailability';
import ModelButton from './ModelButton';

describe('model button', () => {
  it.each([
    ['a model', 'gpt-4o-mini', 'gpt-4o-mini', 'gpt-4o-mini'],
    ['no model', null, '未设置模型', NO_MODEL_NOTICE],
  ])('with %s says so and opens the picker', async (_, modelName, label, title) => {
    const onClick = vi.fn();
    render(
      <ModelButton modelName={modelName} modelType="openai" modelTypes={[]} onClick={onClick} />,
    );
    const button = screen.getByRole('button');
    expect(button.textContent).toBe(label);
    expect(button).toHaveAttribute('title', title);
    await userEvent.setup().click(button);
    expect(onClick).toHaveBeenCalledTimes(1);
  });
});
