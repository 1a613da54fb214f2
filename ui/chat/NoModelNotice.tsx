import { NO_MODEL_NOTICE, OPEN_PROVIDER_PAGE } from './modelAvailability';

/** Says plainly that there is no model yet and offers the way to add one. */
export default function NoModelNotice({
  onOpenProviderPage,
  className = '',
}: {
  onOpenProviderPage: () => void;
  className?: string;
}) {
  return (
    <div
      role="status"
      className={`no-model-notice flex flex-wrap items-center justify-center gap-3 rounded-lg border border-amber-200 bg-amber-50 px-4 py-3 text-sm text-amber-900 ${className}`}
    >
      <span>{NO_MODEL_NOTICE}</span>
      <button
        type="button"
        onClick={onOpenProviderPage}
        className="rounded-md bg-purple-600 px-3 py-1.5 text-white hover:bg-purple-700"
      >
        {OPEN_PROVIDER_PAGE}
      </button>
    </div>
  );
}
