import type { SlateEditor } from 'platejs';
import {
  createPlatePlugin,
  PlateElement,
  type PlateElementProps,
  useFocused,
  useSelected,
} from 'platejs/react';
import { fieldText } from '../../../core/fieldText';

/** Sample people to mention: keys "0" to "49" in the alphabetical order of their names. */
const NAMES = [
  'Aaliyah Brooks',
  'Adrian Cole',
  'Aiko Tanaka',
  'Alejandro Ruiz',
  'Amara Okafor',
  'Anika Sharma',
  'Benjamin Hart',
  'Bianca Rossi',
  'Caleb Turner',
  'Chen Jing',
  'Chloe Martin',
  'Daniel Kim',
  'Diego Fernández',
  'Elena Petrova',
  'Emma Wilson',
  'Ethan Wright',
  'Fatima Zahra',
  'Felix Wagner',
  'Gabriel Silva',
  'Grace Lee',
  'Hannah Fischer',
  'Hiroshi Sato',
  'Isabella Garcia',
  'Ivan Novak',
  'Jasmine Patel',
  'Julian Becker',
  'Kai Nakamura',
  'Layla Hassan',
  'Leo Moreau',
  'Li Wei',
  'Lucas Dubois',
  'Maya Cohen',
  'Mei Lin',
  'Mohammed Ali',
  'Nadia Ivanova',
  'Noah Anderson',
  'Olivia Johnson',
  'Omar Haddad',
  'Priya Nair',
  'Rafael Costa',
  'Sakura Ito',
  'Samuel Osei',
  'Sofia Lopez',
  'Takumi Mori',
  'Valentina Romano',
  'Wang Fang',
  'William Scott',
  'Yara Haddad',
  'Zhang Min',
  'Zoe Clarke',
].sort((a, b) => a.localeCompare(b, 'en'));

export const MENTIONABLE = NAMES.map((name, i) => ({ key: String(i), label: name }));

function MentionElement(props: PlateElementProps) {
  const selected = useSelected();
  const focused = useFocused();
  const text = props.element.children[0] as Record<string, unknown>;
  return (
    <PlateElement
      {...props}
      as="span"
      className={selected && focused ? 'nb-mention nb-void-selected' : 'nb-mention'}
    >
      <span
        contentEditable={false}
        style={{
          fontWeight: text?.bold ? 700 : undefined,
          fontStyle: text?.italic ? 'italic' : undefined,
          textDecoration: text?.underline ? 'underline' : undefined,
        }}
      >
        @{fieldText(props.element.value)}
      </span>
      {props.children}
    </PlateElement>
  );
}

/** A mention of `entry`, and a space after it when the cursor is then at the block's end. */
export function insertMention(editor: SlateEditor, entry: { key: string; label: string }) {
  editor.tf.insertNodes({
    type: 'mention',
    key: entry.key,
    value: entry.label,
    children: [{ text: '' }],
  });
  editor.tf.move({ unit: 'offset' });
  const block = editor.api.block();
  if (block && editor.selection && editor.api.isEnd(editor.selection.anchor, block[1])) {
    editor.tf.insertText(' ');
  }
}

export const MentionPlugin = createPlatePlugin({
  key: 'mention',
  node: { isElement: true, isInline: true, isVoid: true, component: MentionElement },
});
