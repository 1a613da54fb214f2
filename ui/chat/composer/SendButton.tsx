import { ArrowUpIcon, StopIcon } from '../icons';

export function SendButton({ enabled, onClick }: { enabled: boolean; onClick: () => void }) {
  return (
    <button
      type="button"
      aria-label="发送提示"
      disabled={!enabled}
      onClick={onClick}
      className={`flex h-8 w-8 items-center justify-center rounded-full text-white ${enabled ? 'bg-purple-600 hover:bg-purple-700' : 'cursor-not-allowed bg-gray-400 opacity-50'}`}
    >
      <ArrowUpIcon size={18} />
    </button>
  );
}

/** Shown while a send is under way, framed by a slowly moving gradient border. */
export function CancelButton({ onClick }: { onClick: () => void }) {
  return (
    <span className="cancel-frame inline-flex rounded-full p-[2px]">
      <button
        type="button"
        title="取消发送"
        aria-label="取消发送"
        onClick={onClick}
        className="flex h-8 w-8 items-center justify-center rounded-full bg-purple-600 text-white hover:bg-purple-700"
      >
        <StopIcon />
      </button>
    </span>
  );
}
