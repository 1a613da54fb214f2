import { TogglePlugin, useToggleButton, useToggleButtonState } from '@platejs/toggle/react';
import { PlateElement, type PlateElementProps } from 'platejs/react';

function ToggleElement(props: PlateElementProps) {
  const state = useToggleButtonState(props.element.id as string);
  const { buttonProps, open } = useToggleButton(state);
  return (
    <PlateElement {...props} className="nb-toggle">
      <button
        type="button"
        contentEditable={false}
        className="nb-toggle-arrow"
        aria-expanded={open}
        {...buttonProps}
      >
        {open ? '▾' : '▸'}
      </button>
      <div className="nb-toggle-text">{props.children}</div>
    </PlateElement>
  );
}

/**
 * Toggles: the blocks that follow with a greater indent are hidden or shown by the arrow. Which
 * toggles are open lives only in this editor instance.
 */
export const togglePlugins = [TogglePlugin.withComponent(ToggleElement)];
