import { useState } from 'react';
import type { SlateEditor } from 'platejs';
import {
  createPlatePlugin,
  PlateElement,
  type PlateElementProps,
  useReadOnly,
} from 'platejs/react';
import { Popup } from '../menus/Popup';
import { dateLabel, monthGrid, storedDate } from './dateChip';

const WEEKDAYS = ['Su', 'Mo', 'Tu', 'We', 'Th', 'Fr', 'Sa'];

/** A one-month calendar; choosing a day calls `onPick`. */
function Calendar({ value, onPick }: { value: Date | null; onPick: (day: Date) => void }) {
  const base = value ?? new Date();
  const [month, setMonth] = useState({ y: base.getFullYear(), m: base.getMonth() });
  const shift = (n: number) => {
    const d = new Date(month.y, month.m + n, 1);
    setMonth({ y: d.getFullYear(), m: d.getMonth() });
  };
  const title = new Date(month.y, month.m, 1).toLocaleDateString(undefined, {
    month: 'long',
    year: 'numeric',
  });
  return (
    <div className="nb-menu nb-calendar">
      <div className="nb-calendar-head">
        <button type="button" className="nb-bar-button" onClick={() => shift(-1)}>
          ‹
        </button>
        <span>{title}</span>
        <button type="button" className="nb-bar-button" onClick={() => shift(1)}>
          ›
        </button>
      </div>
      <table>
        <thead>
          <tr>
            {WEEKDAYS.map((d) => (
              <th key={d}>{d}</th>
            ))}
          </tr>
        </thead>
        <tbody>
          {monthGrid(month.y, month.m).map((week, i) => (
            <tr key={i}>
              {week.map((day, j) => (
                <td key={j}>
                  {day && (
                    <button
                      type="button"
                      className="nb-calendar-day"
                      data-selected={!!value && day.toDateString() === value.toDateString()}
                      onClick={() => onPick(day)}
                    >
                      {day.getDate()}
                    </button>
                  )}
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

function DateElement(props: PlateElementProps) {
  const readOnly = useReadOnly();
  const [anchor, setAnchor] = useState<DOMRect | null>(null);
  const { editor, element } = props;
  const stored = typeof element.date === 'string' ? new Date(element.date) : null;
  const value = stored && !Number.isNaN(stored.getTime()) ? stored : null;
  return (
    <PlateElement {...props} as="span" className="nb-date">
      <span
        contentEditable={false}
        className="nb-date-chip"
        onClick={(e) => !readOnly && setAnchor(e.currentTarget.getBoundingClientRect())}
      >
        {dateLabel(element.date)}
      </span>
      {anchor && (
        <Popup anchor={anchor} order={['bottom-start', 'top-start']} gap={4}>
          <Calendar
            value={value}
            onPick={(day) => {
              const at = editor.api.findPath(element);
              if (at) editor.tf.setNodes({ date: storedDate(day) }, { at });
              setAnchor(null);
            }}
          />
        </Popup>
      )}
      {props.children}
    </PlateElement>
  );
}

/** A date chip for today followed by a space, at the cursor. */
export function insertToday(editor: SlateEditor) {
  editor.tf.insertNodes({ type: 'date', date: storedDate(new Date()), children: [{ text: '' }] });
  editor.tf.move({ unit: 'offset' });
  editor.tf.insertText(' ');
}

export const DateChipPlugin = createPlatePlugin({
  key: 'date',
  node: { isElement: true, isInline: true, isVoid: true, component: DateElement },
});
