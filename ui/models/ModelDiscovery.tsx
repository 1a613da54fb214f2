import { useEffect, useMemo, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { useAppDispatch, useAppSelector } from '../core/hooks';
import { CheckGlyph, Spinner } from './glyphs';
import { discoveredModels, discoveryRefusal, type DiscoveredModel } from './discovery';
import type { ModelKind } from './modelGuess';
import { createModel, getModelList } from './modelSlice';
import ModelTypeSelect from './ModelTypeSelect';
import { getModelTypeList } from './modelTypeSlice';
import { INPUT_CLASS, Modal, PrimaryButton, SearchField, SecondaryButton } from './pageParts';
import { checkConnection } from './providerChecks';
import type { Provider } from './providerSlice';

const KIND_TEXT: Record<ModelKind, string> = {
  chat: '对话',
  embedding: '向量',
  rerank: '重排序',
  vision: '视觉',
  audio: '语音',
  image: '图像',
};

type Listing =
  { state: 'loading' } | { state: 'failed'; message: string } | { state: 'ready'; ids: string[] };

/**
 * Lists the models a provider's `/models` offers and adds the chosen ones in one step through
 * the ordinary model creation, each with a label and a type guessed from its name and editable.
 */
export default function ModelDiscovery({
  provider,
  onClose,
}: {
  provider: Provider;
  onClose: () => void;
}) {
  const dispatch = useAppDispatch();
  const models = useAppSelector((s) => s.model.models);
  const modelTypes = useAppSelector((s) => s.modelType.modelTypes);
  const [listing, setListing] = useState<Listing>({ state: 'loading' });
  const [rows, setRows] = useState<DiscoveredModel[]>([]);
  const [search, setSearch] = useState('');
  const [adding, setAdding] = useState(false);
  const [attempt, setAttempt] = useState(0);

  // Once per opening, whatever the lists hold later: the type list is judged as it was then.
  const typesAtOpening = useRef(modelTypes.length);
  useEffect(() => {
    // Labels must not clash with models of other providers: compare with the current list.
    void dispatch(getModelList());
    if (typesAtOpening.current === 0) void dispatch(getModelTypeList());
  }, [dispatch]);

  useEffect(() => {
    let alive = true;
    setListing({ state: 'loading' });
    checkConnection({ provider_id: provider.provider_id })
      .then((result) => {
        if (!alive) return;
        setListing(
          result.works
            ? { state: 'ready', ids: result.models }
            : { state: 'failed', message: result.message },
        );
      })
      .catch((error: unknown) => {
        if (alive) {
          setListing({
            state: 'failed',
            message: error instanceof Error ? error.message : String(error),
          });
        }
      });
    return () => {
      alive = false;
    };
  }, [provider.provider_id, attempt]);

  // Rows are (re)built when the list arrives and when the types or models first come in; the
  // user's edits survive later refreshes of the model list.
  const typeValues = useMemo(() => modelTypes.map((t) => t.type_value), [modelTypes]);
  const ids = listing.state === 'ready' ? listing.ids : null;
  useEffect(() => {
    if (!ids) return;
    setRows((current) => {
      const fresh = discoveredModels(ids, provider, models, typeValues);
      if (current.length === 0) return fresh;
      const edited = new Map(current.map((r) => [r.id, r]));
      return fresh.map((row) => {
        const before = edited.get(row.id);
        // Rows the user has touched keep what they set.
        if (!before || !before.chosen || row.present) return row;
        return {
          ...row,
          chosen: before.chosen,
          label: before.label,
          type: before.type || row.type,
        };
      });
    });
  }, [ids, provider, models, typeValues]);

  const shown = rows.filter((r) => r.id.toLowerCase().includes(search.toLowerCase()));
  const chosenCount = rows.filter((r) => r.chosen && !r.present).length;
  const change = (id: string, patch: Partial<DiscoveredModel>) =>
    setRows((current) => current.map((r) => (r.id === id ? { ...r, ...patch } : r)));

  async function add() {
    const refusal = discoveryRefusal(rows, models);
    if (refusal) {
      toast.error(refusal);
      return;
    }
    setAdding(true);
    const chosen = rows.filter((r) => r.chosen && !r.present);
    let added = 0;
    const failed: string[] = [];
    for (const row of chosen) {
      const outcome = await dispatch(
        createModel({
          model_label: row.label.trim(),
          model_value: row.id,
          model_type: row.type,
          model_provider: provider.provider,
        }),
      );
      if (createModel.fulfilled.match(outcome)) {
        added += 1;
      } else {
        failed.push(`${row.label}：${outcome.payload ?? '创建模型失败'}`);
      }
    }
    await dispatch(getModelList());
    setAdding(false);
    if (added > 0) toast.success(`已添加 ${added} 个模型`);
    if (failed.length > 0) {
      toast.error(`以下模型未能添加：${failed.join('；')}`);
      return;
    }
    onClose();
  }

  let body;
  if (listing.state === 'loading') {
    body = (
      <div className="flex items-center justify-center gap-2 py-12 text-sm text-gray-500">
        <Spinner size={16} />
        正在获取模型列表…
      </div>
    );
  } else if (listing.state === 'failed') {
    body = (
      <div className="space-y-3 py-8 text-center">
        <p role="alert" className="text-sm text-red-600 dark:text-red-400">
          {listing.message}
        </p>
        <SecondaryButton onClick={() => setAttempt((n) => n + 1)}>重试</SecondaryButton>
      </div>
    );
  } else if (rows.length === 0) {
    body = <p className="py-12 text-center text-sm text-gray-500">该服务没有列出任何模型</p>;
  } else {
    body = (
      <div className="space-y-3">
        {rows.length > 8 && (
          <SearchField value={search} placeholder="搜索模型..." onChange={setSearch} />
        )}
        <ul className="divide-y divide-gray-100 dark:divide-gray-700">
          {shown.map((row) => (
            <li
              key={row.id}
              data-testid="discovered-model"
              className="grid grid-cols-[auto_1fr] items-center gap-x-3 gap-y-2 py-3 sm:grid-cols-[auto_minmax(0,1.2fr)_minmax(0,1fr)_9rem]"
            >
              <input
                type="checkbox"
                aria-label={`选择 ${row.id}`}
                checked={row.chosen || row.present}
                disabled={row.present}
                onChange={(e) => change(row.id, { chosen: e.target.checked })}
                className="h-4 w-4 accent-purple-600"
              />
              <div className="min-w-0">
                <div className="truncate font-mono text-sm" title={row.id}>
                  {row.id}
                </div>
                <span className="text-xs text-gray-500 dark:text-gray-400">
                  {KIND_TEXT[row.kind]}
                  {row.present && ' · 已添加'}
                </span>
              </div>
              <input
                type="text"
                aria-label={`${row.id} 的模型名称`}
                value={row.label}
                disabled={row.present}
                onChange={(e) => change(row.id, { label: e.target.value, chosen: true })}
                className={`${INPUT_CLASS} col-start-2 sm:col-start-auto`}
              />
              <ModelTypeSelect
                aria-label={`${row.id} 的模型类型`}
                value={row.type}
                disabled={row.present}
                modelTypes={modelTypes}
                onChange={(type) => change(row.id, { type, chosen: true })}
                className={`${INPUT_CLASS} col-start-2 sm:col-start-auto`}
              />
            </li>
          ))}
        </ul>
      </div>
    );
  }

  return (
    <Modal
      title={`发现模型 · ${provider.provider_name || provider.provider}`}
      onClose={onClose}
      widthClass="max-w-3xl"
    >
      <div className="space-y-4 p-6">
        <p className="text-sm text-gray-600 dark:text-gray-300">
          勾选要添加的模型；名称和类型已按模型标识猜测，可在添加前修改。
        </p>
        {body}
        <div className="flex justify-end gap-3 border-t border-gray-100 pt-4 dark:border-gray-700">
          <SecondaryButton onClick={onClose}>取消</SecondaryButton>
          <PrimaryButton
            onClick={() => void add()}
            disabled={adding || chosenCount === 0 || listing.state !== 'ready'}
          >
            {adding ? <Spinner size={14} /> : <CheckGlyph size={14} />}
            添加所选模型（{chosenCount}）
          </PrimaryButton>
        </div>
      </div>
    </Modal>
  );
}
