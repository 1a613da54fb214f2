import type { ButtonHTMLAttributes, ReactNode } from 'react';
import { CloseGlyph } from '../core/frameGlyphs';
import {
  ArrowDownGlyph,
  ArrowUpGlyph,
  GridGlyph,
  ListGlyph,
  SearchGlyph,
  SortGlyph,
  Spinner,
} from './glyphs';
import type { SortState } from './sorting';
import './motion.css';

// Pieces the provider and model configuration pages share.

export type ListView = 'card' | 'list';

export function SearchField({
  value,
  placeholder,
  onChange,
}: {
  value: string;
  placeholder: string;
  onChange: (value: string) => void;
}) {
  return (
    <label className="relative block min-w-0 flex-1">
      <span className="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-gray-400">
        <SearchGlyph />
      </span>
      <input
        type="text"
        value={value}
        placeholder={placeholder}
        onChange={(e) => onChange(e.target.value)}
        className="w-full rounded-lg border border-gray-200 bg-white py-2 pr-3 pl-9 text-sm outline-none focus:border-purple-400 focus:ring-2 focus:ring-purple-200 dark:border-gray-600 dark:bg-gray-800 dark:text-gray-100 dark:focus:ring-purple-900"
      />
    </label>
  );
}

/** Switches between the card grid and the table; named for where it goes. */
export function ViewToggle({ view, onToggle }: { view: ListView; onToggle: () => void }) {
  const label = view === 'list' ? '切换到卡片视图' : '切换到列表视图';
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      onClick={onToggle}
      className="rounded-lg border border-gray-200 p-2 text-gray-600 hover:bg-gray-100 dark:border-gray-600 dark:text-gray-300 dark:hover:bg-gray-700"
    >
      {view === 'list' ? <GridGlyph /> : <ListGlyph />}
    </button>
  );
}

type PageButtonProps = ButtonHTMLAttributes<HTMLButtonElement>;

function toneButton(tone: string) {
  return function ToneButton({ children, className = '', ...rest }: PageButtonProps) {
    return (
      <button type="button" {...rest} className={`${tone} ${className}`}>
        {children}
      </button>
    );
  };
}

export const PrimaryButton = toneButton(
  'bg-primary-gradient inline-flex items-center justify-center gap-2 rounded-lg px-4 py-2 text-sm font-medium whitespace-nowrap text-white shadow-sm transition disabled:cursor-not-allowed disabled:opacity-60',
);

export const SecondaryButton = toneButton(
  'inline-flex items-center justify-center gap-2 rounded-lg bg-gray-100 px-4 py-2 text-sm text-gray-700 hover:bg-gray-200 dark:bg-gray-700 dark:text-gray-200 dark:hover:bg-gray-600',
);

const ROUND_TONES = {
  edit: 'text-blue-600 bg-blue-50 hover:bg-blue-100 dark:bg-blue-900/40 dark:text-blue-300',
  enable: 'text-green-600 bg-green-50 hover:bg-green-100 dark:bg-green-900/40 dark:text-green-300',
  disable:
    'text-yellow-600 bg-yellow-50 hover:bg-yellow-100 dark:bg-yellow-900/40 dark:text-yellow-300',
  delete: 'text-red-600 bg-red-50 hover:bg-red-100 dark:bg-red-900/40 dark:text-red-300',
  discover:
    'text-purple-600 bg-purple-50 hover:bg-purple-100 dark:bg-purple-900/40 dark:text-purple-300',
};

/** A round icon button whose tooltip is also its accessible name. */
export function RoundButton({
  tone,
  label,
  onClick,
  children,
}: {
  tone: keyof typeof ROUND_TONES;
  label: string;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      onClick={(e) => {
        // The card or row around it opens something else on click.
        e.stopPropagation();
        onClick();
      }}
      className={`rounded-full p-2 transition active:scale-90 ${ROUND_TONES[tone]}`}
    >
      {children}
    </button>
  );
}

/** A sortable column header with its grey or purple direction glyph. */
function SortHeader<K extends string>({
  label,
  sortKey,
  sort,
  onSort,
  className = '',
}: {
  label: string;
  sortKey: K;
  sort: SortState<K> | null;
  onSort: (key: K) => void;
  className?: string;
}) {
  const active = sort?.key === sortKey;
  return (
    <th
      scope="col"
      aria-sort={active ? (sort.direction === 'asc' ? 'ascending' : 'descending') : 'none'}
      className={`px-4 py-3 text-left text-xs font-semibold tracking-wide text-gray-500 uppercase dark:text-gray-400 ${className}`}
    >
      <button
        type="button"
        onClick={() => onSort(sortKey)}
        className="inline-flex items-center gap-1 hover:text-gray-800 dark:hover:text-gray-100"
      >
        {label}
        {active ? (
          <span className="text-purple-600 dark:text-purple-400" data-sort={sort.direction}>
            {sort.direction === 'asc' ? <ArrowUpGlyph size={14} /> : <ArrowDownGlyph size={14} />}
          </span>
        ) : (
          <span className="text-gray-300 dark:text-gray-600">
            <SortGlyph size={14} />
          </span>
        )}
      </button>
    </th>
  );
}

export interface SortColumn<K extends string> {
  label: string;
  sortKey: K;
  /** Hides the column in narrow windows, for one. */
  className?: string;
}

/** The list view's table: sortable headers, an actions column, and the caller's rows. */
export function SortTable<K extends string>({
  columns,
  sort,
  onSort,
  children,
}: {
  columns: readonly SortColumn<K>[];
  sort: SortState<K> | null;
  onSort: (key: K) => void;
  children: ReactNode;
}) {
  return (
    <div className="overflow-x-auto">
      <table className="w-full text-sm">
        <thead className="bg-gray-50 dark:bg-gray-900/40">
          <tr>
            {columns.map((c) => (
              <SortHeader key={c.sortKey} {...c} sort={sort} onSort={onSort} />
            ))}
            <th className="px-4 py-3 text-left text-xs font-semibold text-gray-500 dark:text-gray-400">
              操作
            </th>
          </tr>
        </thead>
        <tbody className="divide-y divide-gray-100 dark:divide-gray-700">{children}</tbody>
      </table>
    </div>
  );
}

/** "共 n 个…" with the words hidden in narrow windows. */
export function Count({ n, noun }: { n: number; noun: string }) {
  return (
    <span className="text-sm text-gray-500 dark:text-gray-400" data-testid="list-count">
      <span className="hidden sm:inline">共 </span>
      {n}
      <span className="hidden sm:inline"> 个{noun}</span>
    </span>
  );
}

export function ListSpinner() {
  return (
    <div className="flex justify-center py-16 text-purple-500">
      <Spinner size={40} />
    </div>
  );
}

export const CARD_GRID = 'grid grid-cols-1 gap-4 sm:grid-cols-2 lg:grid-cols-3 xl:grid-cols-4';

export const CARD_MOTION =
  'transition duration-200 hover:-translate-y-[5px] hover:shadow-lg active:scale-[0.98]';

/** The round close button in the header of a modal or a slide-over panel. */
function CloseButton({ onClose, className }: { onClose: () => void; className: string }) {
  return (
    <button
      type="button"
      aria-label="关闭"
      onClick={onClose}
      className={`rounded-full p-1 ${className}`}
    >
      <CloseGlyph size={18} />
    </button>
  );
}

/** A modal over a dimmed, blurred backdrop whose panel springs in from 90 % scale. */
export function Modal({
  title,
  onClose,
  children,
  widthClass = 'max-w-lg',
  headerClass = 'border-b border-gray-100 dark:border-gray-700',
}: {
  title: string;
  onClose: () => void;
  children: ReactNode;
  widthClass?: string;
  headerClass?: string;
}) {
  return (
    <div className="motion-fade-in fixed inset-0 z-40 flex items-center justify-center bg-black/40 p-4 backdrop-blur-sm">
      <div
        role="dialog"
        aria-modal="true"
        aria-label={title}
        className={`motion-spring-in flex max-h-full w-full flex-col overflow-hidden rounded-xl bg-white shadow-2xl dark:bg-gray-800 ${widthClass}`}
      >
        <div className={`flex items-center justify-between px-6 py-4 ${headerClass}`}>
          <h3 className="text-lg font-semibold">{title}</h3>
          <CloseButton
            onClose={onClose}
            className="opacity-80 hover:bg-black/10 hover:opacity-100"
          />
        </div>
        <div className="overflow-y-auto">{children}</div>
      </div>
    </div>
  );
}

/** A labelled form row with its optional red asterisk and help line. */
export function Field({
  label,
  htmlFor,
  required = false,
  help,
  children,
}: {
  label: string;
  htmlFor?: string;
  required?: boolean;
  help?: string;
  children: ReactNode;
}) {
  return (
    <div className="space-y-1">
      <label
        htmlFor={htmlFor}
        className="block text-sm font-medium text-gray-700 dark:text-gray-200"
      >
        {required ? `${label} ` : label}
        {required && <span className="text-red-500">*</span>}
      </label>
      {children}
      {help && <p className="text-xs text-gray-500 dark:text-gray-400">{help}</p>}
    </div>
  );
}

export const INPUT_CLASS =
  'w-full rounded-lg border border-gray-300 bg-white px-3 py-2 text-sm outline-none focus:border-purple-500 focus:ring-2 focus:ring-purple-200 dark:border-gray-600 dark:bg-gray-900 dark:text-gray-100 dark:focus:ring-purple-900';

/**
 * A labelled one-line text input, with an optional glyph inside its left edge. A password field
 * holds a credential of a service, never the user's own: the browser is not to offer its saved
 * passwords there.
 */
export function TextField({
  id,
  label,
  value,
  onChange,
  required = false,
  help,
  placeholder,
  type = 'text',
  glyph,
}: {
  id: string;
  label: string;
  value: string;
  onChange: (value: string) => void;
  required?: boolean;
  help?: string;
  placeholder?: string;
  type?: 'text' | 'password';
  glyph?: ReactNode;
}) {
  const input = (
    <input
      id={id}
      type={type}
      autoComplete={type === 'password' ? 'off' : undefined}
      required={required}
      placeholder={placeholder}
      value={value}
      onChange={(e) => onChange(e.target.value)}
      className={glyph ? `${INPUT_CLASS} pl-9` : INPUT_CLASS}
    />
  );
  return (
    <Field label={label} htmlFor={id} required={required} help={help}>
      {glyph ? (
        <div className="relative">
          <span className="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-gray-400">
            {glyph}
          </span>
          {input}
        </div>
      ) : (
        input
      )}
    </Field>
  );
}

export const CARD_CLASS =
  'rounded-xl border border-gray-200 bg-white shadow-sm dark:border-gray-700 dark:bg-gray-800';

/**
 * A panel over a dimmed backdrop that closes on a click beside it; the caller's classes place
 * and animate it (a bottom sheet, a side drawer).
 */
export function SlideOver({
  title,
  onClose,
  children,
  panelClass,
  headerClass,
  titleClass,
  drawer = false,
}: {
  title: string;
  onClose: () => void;
  children: ReactNode;
  panelClass: string;
  headerClass: string;
  titleClass: string;
  /** Marks the panel up as an aside with a header, as a side drawer is. */
  drawer?: boolean;
}) {
  const Panel = drawer ? 'aside' : 'div';
  const Header = drawer ? 'header' : 'div';
  return (
    <div className="motion-fade-in fixed inset-0 z-30 bg-black/40" onClick={onClose}>
      <Panel
        role="dialog"
        aria-modal="true"
        aria-label={title}
        onClick={(e) => e.stopPropagation()}
        className={panelClass}
      >
        <Header className={`flex items-center justify-between ${headerClass}`}>
          <h3 className={titleClass}>{title}</h3>
          <CloseButton
            onClose={onClose}
            className="text-gray-500 hover:bg-gray-100 dark:hover:bg-gray-700"
          />
        </Header>
        {children}
      </Panel>
    </div>
  );
}
