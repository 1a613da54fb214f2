import {
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type ChangeEvent,
  type KeyboardEvent,
} from 'react';
import toast from 'react-hot-toast';
import type { ModelType } from '../../models/modelTypeSlice';
import { CloseGlyph } from '../../core/frameGlyphs';
import { ClipIcon, SearchIcon } from '../icons';
import { mergeDraft } from '../sendPlan';
import type { ReturnedText } from '../useSender';
import { useSettled } from '../useSettled';
import { readAsDataUrl } from '../../core/fileReading';
import { MAX_CHOSEN_FILE_BYTES } from './attachments';
import AttachNoteButton from '../../notes/markdown/AttachNoteButton';
import { withNote, type AttachedNote } from './attachedNotes';
import ModelButton from './ModelButton';
import NoteChips from './NoteChips';
import { CancelButton, SendButton } from './SendButton';
import { measureTextArea, textAreaHeight } from './textAreaHeight';

const SEND_SETTLE_MS = 300;
const MAX_ROWS = 5;

export interface ComposerProps {
  /** Starts a send of the raw text; false when there was nothing to send. */
  onSend: (text: string) => boolean;
  onCancel: () => void;
  onSearch: (query: string) => void;
  onSearchModeOff: () => void;
  busy: boolean;
  attachments: string[];
  setAttachments: (update: (current: string[]) => string[]) => void;
  notes: AttachedNote[];
  setNotes: (update: (current: AttachedNote[]) => AttachedNote[]) => void;
  /** Null while the user has no model to chat with. */
  modelName: string | null;
  modelType: string;
  modelTypes: readonly ModelType[];
  onOpenModelPicker: () => void;
  /** Text coming back into the composer (a send that got no answer, a question to edit). */
  returned?: ReturnedText | null;
}

export const UPLOADED_TEXT = '文件已成功上传并转换为 Base64';

/** The text area, attachments, attached notes, search switch, model button and send/cancel button. */
export default function Composer(props: ComposerProps) {
  const { busy, attachments, setAttachments, notes, setNotes } = props;
  const [text, setText] = useState('');
  const settledText = useSettled(text.trim(), SEND_SETTLE_MS);
  const [searchMode, setSearchMode] = useState(false);
  const textArea = useRef<HTMLTextAreaElement>(null);
  const fileInput = useRef<HTMLInputElement>(null);

  // Grows with its content from one to five whole rows, then scrolls.
  useLayoutEffect(() => {
    const area = textArea.current;
    if (!area) return;
    area.style.height = 'auto';
    area.style.height = `${textAreaHeight(measureTextArea(area), MAX_ROWS)}px`;
  }, [text]);

  // Returned text goes in front of anything typed since; the caret waits at its end.
  const returned = props.returned;
  useEffect(() => {
    if (!returned) return;
    setText((current) => mergeDraft(returned.text, current));
    const area = textArea.current;
    if (area) {
      area.focus();
      requestAnimationFrame(() => area.setSelectionRange(area.value.length, area.value.length));
    }
  }, [returned]);

  const send = () => {
    if (props.onSend(textArea.current?.value ?? text)) setText('');
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== 'Enter' || event.shiftKey || event.nativeEvent.isComposing) return;
    event.preventDefault();
    if (searchMode) {
      if (text.trim() !== '') {
        props.onSearch(text);
        setText('');
      }
      return;
    }
    send();
  };

  const toggleSearchMode = () => {
    if (searchMode) props.onSearchModeOff();
    setSearchMode(!searchMode);
  };

  const onFilesChosen = (event: ChangeEvent<HTMLInputElement>) => {
    const files = Array.from(event.target.files ?? []);
    let taken = 0;
    for (const file of files) {
      if (file.size > MAX_CHOSEN_FILE_BYTES) {
        toast.error('文件大小不能超过 100MB');
        continue;
      }
      taken += 1;
      readAsDataUrl(file).then(
        (url) => setAttachments((current) => [...current, url]),
        (error: unknown) => console.error('读取文件失败:', error),
      );
    }
    if (taken > 0) toast.success(UPLOADED_TEXT);
    // The same file can be chosen again.
    event.target.value = '';
  };

  return (
    <div className="composer p-4 pt-0">
      <div className="rounded-[18px] border-[0.5px] border-[#dce0e9] bg-white p-2">
        {attachments.length > 0 && (
          <div className="mb-2 flex flex-wrap gap-2">
            {attachments.map((url, index) => (
              <div key={index} className="relative h-14 w-14">
                <img
                  src={url}
                  alt={`Upload Preview ${index}`}
                  className="h-14 w-14 rounded-md object-cover"
                />
                <button
                  type="button"
                  title="删除图片"
                  className="absolute -top-1.5 -right-1.5 flex h-4 w-4 items-center justify-center rounded-full bg-black text-white"
                  onClick={() => setAttachments((current) => current.filter((_, i) => i !== index))}
                >
                  <CloseGlyph size={10} />
                </button>
              </div>
            ))}
          </div>
        )}
        <NoteChips
          notes={notes}
          onRemove={(note) => setNotes((current) => current.filter((n) => n.id !== note.id))}
        />
        <textarea
          ref={textArea}
          rows={1}
          value={text}
          placeholder="请输入您的消息，按 Enter 发送"
          onChange={(event) => setText(event.target.value)}
          onKeyDown={onKeyDown}
          className="block w-full resize-none overflow-y-auto border-0 bg-transparent px-2 py-1 leading-6 outline-none"
        />
        <div className="flex h-11 items-center justify-between">
          <div className="flex items-center gap-3">
            <button
              type="button"
              title="搜索模式"
              aria-label="搜索模式"
              aria-pressed={searchMode}
              onClick={toggleSearchMode}
              className={`flex h-8 w-8 items-center justify-center rounded-full text-gray-600 ${searchMode ? 'bg-gray-300' : 'hover:bg-gray-100'}`}
            >
              <SearchIcon />
            </button>
            <button
              type="button"
              title="上传文件"
              aria-label="上传文件"
              onClick={() => fileInput.current?.click()}
              className="flex h-8 w-8 items-center justify-center rounded-full text-gray-600 hover:bg-gray-100"
            >
              <ClipIcon />
            </button>
            <AttachNoteButton
              className="flex h-8 w-8 items-center justify-center rounded-full text-gray-600 hover:bg-gray-100"
              onAttach={(note) => setNotes((current) => withNote(current, note))}
            />
            <input
              ref={fileInput}
              type="file"
              accept="image/*"
              multiple
              hidden
              data-testid="composer-file-input"
              onChange={onFilesChosen}
            />
            <ModelButton
              modelName={props.modelName}
              modelType={props.modelType}
              modelTypes={props.modelTypes}
              onClick={props.onOpenModelPicker}
            />
          </div>
          {busy ? (
            <CancelButton onClick={props.onCancel} />
          ) : (
            <SendButton enabled={settledText !== ''} onClick={send} />
          )}
        </div>
      </div>
    </div>
  );
}
