import { useRef, type ChangeEvent } from 'react';
import toast from 'react-hot-toast';
import { ImageGlyph } from './glyphs';
import { SecondaryButton } from './pageParts';

interface IconPickerProps {
  /** The chosen icon as a data URL, or '' when there is none. */
  icon: string;
  onChange: (icon: string) => void;
  /** Why a file may not be used, or null when it may. */
  refusal: (file: File) => string | null;
  /** Turns the chosen file into the icon to keep. */
  load: (file: File) => Promise<string>;
  pickLabel: string;
  previewAlt: string;
  removeLabel: string;
  testId: string;
  /** Puts the upload and remove buttons under each other. */
  stacked?: boolean;
}

/** The dashed icon well with its hidden file input and upload/remove buttons. */
export default function IconPicker({
  icon,
  onChange,
  refusal,
  load,
  pickLabel,
  previewAlt,
  removeLabel,
  testId,
  stacked = false,
}: IconPickerProps) {
  const fileInput = useRef<HTMLInputElement>(null);
  const pick = () => fileInput.current?.click();

  async function choose(e: ChangeEvent<HTMLInputElement>) {
    const file = e.target.files?.[0];
    // The same file may be chosen again after a refusal.
    e.target.value = '';
    if (!file) return;
    const refused = refusal(file);
    if (refused) {
      toast.error(refused);
      return;
    }
    try {
      onChange(await load(file));
    } catch (error) {
      console.error('图标读取失败:', error);
      toast.error('图片读取失败，请换一张图片');
    }
  }

  const buttons = (
    <>
      <SecondaryButton onClick={pick} className="px-3 py-1 text-xs">
        {icon ? '更换图标' : '上传图标'}
      </SecondaryButton>
      {icon && (
        <button
          type="button"
          onClick={() => onChange('')}
          className="text-xs text-red-500 hover:underline"
        >
          {removeLabel}
        </button>
      )}
    </>
  );

  return (
    <div className="flex items-center gap-3">
      <button
        type="button"
        aria-label={pickLabel}
        onClick={pick}
        className="flex h-16 w-16 shrink-0 items-center justify-center overflow-hidden rounded-lg border-2 border-dashed border-gray-300 bg-gray-50 text-gray-400 hover:border-purple-400 dark:border-gray-600 dark:bg-gray-900"
      >
        {icon ? (
          <img src={icon} alt={previewAlt} className="h-full w-full object-contain" />
        ) : (
          <ImageGlyph size={24} />
        )}
      </button>
      <input
        ref={fileInput}
        type="file"
        accept="image/*"
        className="hidden"
        data-testid={testId}
        onChange={(e) => void choose(e)}
      />
      {stacked ? <div className="flex flex-col gap-1">{buttons}</div> : buttons}
    </div>
  );
}
