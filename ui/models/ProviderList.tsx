import { EditGlyph, KeyGlyph, LayersGlyph, LinkGlyph, ServerGlyph, TrashGlyph } from './glyphs';
import { maskKey } from './keyMask';
import { CARD_GRID, CARD_MOTION, RoundButton, SortTable, type SortColumn } from './pageParts';
import type { Provider } from './providerSlice';
import type { SortState } from './sorting';

export type ProviderSortKey = 'provider_name' | 'provider' | 'key' | 'baseurl';

const PROVIDER_COLUMNS: readonly SortColumn<ProviderSortKey>[] = [
  { label: '提供商名称', sortKey: 'provider_name' },
  { label: '标识', sortKey: 'provider', className: 'hidden sm:table-cell' },
  { label: 'API密钥', sortKey: 'key' },
  { label: 'Base URL', sortKey: 'baseurl', className: 'hidden md:table-cell' },
];

interface ListProps {
  providers: Provider[];
  onEdit: (provider: Provider) => void;
  onDelete: (provider: Provider) => void;
  onDiscover: (provider: Provider) => void;
}

function ProviderIcon({ provider, box }: { provider: Provider; box: string }) {
  return (
    <span
      className={`flex shrink-0 items-center justify-center overflow-hidden rounded-lg bg-purple-50 text-purple-500 dark:bg-purple-900/30 ${box}`}
    >
      {provider.provider_icon ? (
        <img
          src={provider.provider_icon}
          alt={provider.provider_name}
          className="h-full w-full object-contain"
        />
      ) : (
        <ServerGlyph size={20} />
      )}
    </span>
  );
}

function Actions({
  provider,
  onEdit,
  onDelete,
  onDiscover,
}: { provider: Provider } & Omit<ListProps, 'providers'>) {
  return (
    <div className="flex gap-2">
      <RoundButton tone="discover" label="发现模型" onClick={() => onDiscover(provider)}>
        <LayersGlyph size={14} />
      </RoundButton>
      <RoundButton tone="edit" label="编辑提供商" onClick={() => onEdit(provider)}>
        <EditGlyph size={14} />
      </RoundButton>
      <RoundButton tone="delete" label="删除提供商" onClick={() => onDelete(provider)}>
        <TrashGlyph size={14} />
      </RoundButton>
    </div>
  );
}

export function ProviderCards({ providers, onEdit, onDelete, onDiscover }: ListProps) {
  return (
    <div className={CARD_GRID}>
      {providers.map((p) => (
        <div
          key={p.provider_id}
          data-testid="provider-card"
          className={`rounded-xl border border-gray-200 bg-white p-4 shadow-sm dark:border-gray-700 dark:bg-gray-800 ${CARD_MOTION}`}
        >
          <div className="flex items-center gap-3">
            <ProviderIcon provider={p} box="h-12 w-12" />
            <div className="min-w-0">
              <div className="truncate font-semibold text-gray-900 dark:text-gray-100">
                {p.provider_name || p.provider}
              </div>
              <div className="truncate text-xs text-gray-500 dark:text-gray-400">{p.provider}</div>
            </div>
          </div>
          <div className="mt-3 space-y-1 text-xs text-gray-600 dark:text-gray-300">
            <div className="flex items-center gap-2">
              <KeyGlyph size={12} />
              <span className="font-mono">{maskKey(p.key)}</span>
            </div>
            {p.baseurl && (
              <div className="flex min-w-0 items-center gap-2">
                <LinkGlyph size={12} />
                <span className="truncate" title={p.baseurl}>
                  {p.baseurl}
                </span>
              </div>
            )}
          </div>
          <div className="mt-4 flex justify-end">
            <Actions provider={p} onEdit={onEdit} onDelete={onDelete} onDiscover={onDiscover} />
          </div>
        </div>
      ))}
    </div>
  );
}

export function ProviderTable({
  providers,
  onEdit,
  onDelete,
  onDiscover,
  sort,
  onSort,
}: ListProps & {
  sort: SortState<ProviderSortKey>;
  onSort: (key: ProviderSortKey) => void;
}) {
  return (
    <SortTable columns={PROVIDER_COLUMNS} sort={sort} onSort={onSort}>
      {providers.map((p) => (
        <tr
          key={p.provider_id}
          data-testid="provider-row"
          className="transition hover:bg-gray-50 dark:hover:bg-gray-700/50"
        >
          <td className="px-4 py-3">
            <div className="flex items-center gap-2">
              <ProviderIcon provider={p} box="h-8 w-8" />
              <span className="max-w-[120px] truncate" title={p.provider_name || p.provider}>
                {p.provider_name || p.provider}
              </span>
            </div>
          </td>
          <td className="hidden px-4 py-3 text-gray-600 sm:table-cell dark:text-gray-300">
            {p.provider}
          </td>
          <td className="px-4 py-3">
            <span className="rounded bg-gray-100 px-2 py-1 font-mono text-xs dark:bg-gray-700">
              {maskKey(p.key)}
            </span>
          </td>
          <td className="hidden px-4 py-3 text-gray-600 md:table-cell dark:text-gray-300">
            {p.baseurl || '--'}
          </td>
          <td className="px-4 py-3">
            <Actions provider={p} onEdit={onEdit} onDelete={onDelete} onDiscover={onDiscover} />
          </td>
        </tr>
      ))}
    </SortTable>
  );
}
