import { PlusGlyph } from '../core/frameGlyphs';

import { typeFilterLabel, typeFilterOptions } from './modelFilter';
import type { ModelType } from './modelTypeSlice';
import { SlideOver } from './pageParts';
import TypeIcon from './TypeIcon';

/** The type filter of narrow windows: a sheet from the bottom over a dimmed backdrop. */
export default function FilterSheet({
  modelTypes,
  selected,
  onSelect,
  onAddType,
  onClose,
}: {
  modelTypes: readonly ModelType[];
  selected: string;
  onSelect: (value: string) => void;
  onAddType: () => void;
  onClose: () => void;
}) {
  return (
    <SlideOver
      title="筛选模型"
      onClose={onClose}
      panelClass="motion-slide-up absolute right-0 bottom-0 left-0 max-h-[70vh] overflow-y-auto rounded-t-2xl bg-white p-4 shadow-2xl dark:bg-gray-800 dark:text-gray-100"
      headerClass="mb-3"
      titleClass="font-semibold"
    >
      <div className="space-y-1">
        {typeFilterOptions(modelTypes).map((value) => (
          <button
            key={value}
            type="button"
            onClick={() => onSelect(value)}
            className={`flex w-full items-center gap-2 rounded-lg px-3 py-2 text-left text-sm ${
              value === selected
                ? 'bg-primary-gradient text-white'
                : 'hover:bg-gray-100 dark:hover:bg-gray-700'
            }`}
          >
            <TypeIcon typeValue={value} modelTypes={modelTypes} size="small" />
            {typeFilterLabel(value, modelTypes)}
          </button>
        ))}
      </div>
      <hr className="my-3 border-gray-200 dark:border-gray-700" />
      <button
        type="button"
        onClick={onAddType}
        className="flex w-full items-center gap-2 rounded-lg px-3 py-2 text-sm text-purple-600 hover:bg-purple-50 dark:text-purple-300 dark:hover:bg-purple-900/30"
      >
        <PlusGlyph size={14} />
        添加新类型
      </button>
    </SlideOver>
  );
}
