import type { ComponentType } from 'react';
import {
  ChatGlyph,
  ChipGlyph,
  CloudGlyph,
  EyeGlyph,
  KeyGlyph,
  LayersGlyph,
  SettingsGlyph,
  ShieldGlyph,
  SparkGlyph,
  TextGlyph,
  WaveGlyph,
} from './glyphs';
import { modelTypeIcon } from './modelTypeIcon';
import type { ModelType } from './modelTypeSlice';

export type TypeIconSize = 'small' | 'normal' | 'large' | 'xl';

const PIXELS: Record<TypeIconSize, number> = { small: 16, normal: 20, large: 32, xl: 48 };

/** Built-in glyph and colour of the well-known type values. */
const BUILT_IN: Record<string, { glyph: ComponentType<{ size?: number }>; color: string }> = {
  all: { glyph: LayersGlyph, color: 'text-purple-500' },
  chat: { glyph: ChatGlyph, color: 'text-blue-500' },
  completion: { glyph: TextGlyph, color: 'text-green-500' },
  embedding: { glyph: ChipGlyph, color: 'text-red-500' },
  local: { glyph: ChipGlyph, color: 'text-orange-500' },
  vision: { glyph: EyeGlyph, color: 'text-indigo-500' },
  audio: { glyph: WaveGlyph, color: 'text-pink-500' },
  openai: { glyph: SparkGlyph, color: 'text-teal-500' },
  azure: { glyph: CloudGlyph, color: 'text-cyan-500' },
  api_key: { glyph: KeyGlyph, color: 'text-amber-500' },
  security: { glyph: ShieldGlyph, color: 'text-emerald-500' },
};

const GENERIC = { glyph: SettingsGlyph, color: 'text-gray-500' };

/**
 * A type's icon in a rounded light-grey box: its own image when it has one, else the built-in
 * glyph of its value in that value's colour.
 */
export default function TypeIcon({
  typeValue,
  modelTypes,
  size = 'normal',
}: {
  typeValue: string;
  modelTypes: readonly ModelType[];
  size?: TypeIconSize;
}) {
  const px = PIXELS[size];
  const image = modelTypeIcon(typeValue, modelTypes, {
    className: 'object-contain',
    style: { width: px, height: px },
  });
  const builtIn = Object.hasOwn(BUILT_IN, typeValue) ? BUILT_IN[typeValue] : GENERIC;
  const Glyph = builtIn.glyph;
  return (
    <span
      className={`inline-flex shrink-0 items-center justify-center rounded-lg bg-gray-100 p-1 dark:bg-gray-700 ${image ? '' : builtIn.color}`}
      data-type-icon={typeValue}
    >
      {image ?? <Glyph size={px} />}
    </span>
  );
}
