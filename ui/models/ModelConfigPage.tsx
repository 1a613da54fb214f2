import { useEffect, useMemo, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { useAppDispatch, useAppSelector, useAppStore } from '../core/hooks';
import FilterSheet from './FilterSheet';
import { PlusGlyph } from '../core/frameGlyphs';
import { FilterGlyph, SearchGlyph } from './glyphs';
import ModelDetailPanel from './ModelDetailPanel';
import ModelForm, { emptyModelForm } from './ModelForm';
import { ALL_TYPES, filterModels, typeFilterLabel, typeFilterOptions } from './modelFilter';
import { ModelCards, ModelTable, type ModelSortKey } from './ModelList';
import {
  createModel,
  deleteModel,
  disableModel,
  enableModel,
  getModelList,
  updateModel,
  type Model,
  type ModelFields,
} from './modelSlice';
import { createModelType, getModelTypeList, type ModelTypeFields } from './modelTypeSlice';
import ModelTypeForm from './ModelTypeForm';
import {
  CARD_CLASS,
  Count,
  ListSpinner,
  PrimaryButton,
  SearchField,
  SecondaryButton,
  ViewToggle,
  type ListView,
} from './pageParts';
import { getProviderList } from './providerSlice';
import { nextSort, sortRecords, type SortState } from './sorting';
import TypeIcon from './TypeIcon';

type ModelFormState = { open: false } | { open: true; model: Model | null; initial: ModelFields };

/** Closing motion of the detail panel; its copy is dropped after it. */
const PANEL_CLOSE_MS = 300;

/** The settings page of the user's models and model types. */
export default function ModelConfigPage() {
  const dispatch = useAppDispatch();
  const store = useAppStore();
  const models = useAppSelector((s) => s.model.models);
  const loading = useAppSelector((s) => s.model.loading);
  const modelTypes = useAppSelector((s) => s.modelType.modelTypes);
  const typeLoading = useAppSelector((s) => s.modelType.loading);
  const providers = useAppSelector((s) => s.provider.providers);

  const [search, setSearch] = useState('');
  const [typeFilter, setTypeFilter] = useState(ALL_TYPES);
  const [sort, setSort] = useState<SortState<ModelSortKey> | null>(null);
  const [view, setView] = useState<ListView>('card');
  const [modelForm, setModelForm] = useState<ModelFormState>({ open: false });
  const [typeFormOpen, setTypeFormOpen] = useState(false);
  const [panelOpen, setPanelOpen] = useState(false);
  const [panelModel, setPanelModel] = useState<Model | null>(null);
  const [sheetOpen, setSheetOpen] = useState(false);
  const dropTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(() => {
    const state = store.getState();
    const anyEmpty =
      state.model.models.length === 0 ||
      state.provider.providers.length === 0 ||
      state.modelType.modelTypes.length === 0;
    if (!anyEmpty) return;
    // One after the other, as the service sees them in this order.
    void (async () => {
      await dispatch(getModelList());
      await dispatch(getProviderList());
      await dispatch(getModelTypeList());
    })();
  }, [dispatch, store]);

  useEffect(
    () => () => {
      if (dropTimer.current) clearTimeout(dropTimer.current);
    },
    [],
  );

  const shown = useMemo(
    () => sortRecords(filterModels(models, search, typeFilter), sort),
    [models, search, typeFilter, sort],
  );

  const refresh = () => void dispatch(getModelList());

  function openPanel(model: Model) {
    if (dropTimer.current) clearTimeout(dropTimer.current);
    setPanelModel({ ...model });
    setPanelOpen(true);
  }

  function closePanel() {
    setPanelOpen(false);
    if (dropTimer.current) clearTimeout(dropTimer.current);
    dropTimer.current = setTimeout(() => setPanelModel(null), PANEL_CLOSE_MS);
  }

  /** Applies a change to the panel's copy when the panel shows that model. */
  function patchPanel(
    model_id: Model['model_id'],
    patch: Partial<ModelFields> & { is_valid?: number },
  ) {
    setPanelModel((copy) => (copy && copy.model_id === model_id ? { ...copy, ...patch } : copy));
  }

  const openAdd = () => setModelForm({ open: true, model: null, initial: emptyModelForm() });
  const openEdit = (model: Model) =>
    setModelForm({
      open: true,
      model,
      initial: {
        model_label: model.model_label ?? '',
        model_value: model.model_value ?? '',
        model_type: model.model_type ?? '',
        model_provider: model.model_provider ?? '',
      },
    });

  async function submitModel(values: ModelFields) {
    if (!modelForm.open) return;
    if (
      !values.model_label ||
      !values.model_value ||
      !values.model_type ||
      !values.model_provider
    ) {
      toast.error('请填写所有必填字段');
      return;
    }
    const editing = modelForm.model;
    if (editing) {
      const outcome = await dispatch(updateModel({ model_id: editing.model_id, ...values }));
      if (updateModel.fulfilled.match(outcome)) {
        toast.success('模型更新成功');
        setModelForm({ open: false });
        refresh();
        patchPanel(editing.model_id, values);
      } else {
        toast.error('更新模型失败');
      }
      return;
    }
    const outcome = await dispatch(createModel(values));
    if (createModel.fulfilled.match(outcome)) {
      toast.success('模型创建成功');
      setModelForm({ open: false });
      refresh();
    } else {
      toast.error('创建模型失败');
    }
  }

  async function submitType(values: ModelTypeFields) {
    if (!values.type_name || !values.type_value) {
      toast.error('请填写模型类型名称和类型值');
      return;
    }
    const outcome = await dispatch(createModelType(values));
    if (createModelType.fulfilled.match(outcome)) {
      toast.success('模型类型创建成功');
      setTypeFormOpen(false);
      void dispatch(getModelTypeList());
    } else {
      toast.error('创建模型类型失败');
    }
  }

  async function enable(model: Model) {
    if (!window.confirm('确定要启用这个模型吗？')) return;
    const outcome = await dispatch(enableModel(model.model_id));
    if (enableModel.fulfilled.match(outcome)) {
      toast.success('模型启用成功');
      refresh();
      patchPanel(model.model_id, { is_valid: 1 });
    } else {
      toast.error('启用模型失败');
    }
  }

  async function disable(model: Model) {
    if (!window.confirm('确定要禁用这个模型吗？禁用后将无法使用该模型')) return;
    const outcome = await dispatch(disableModel(model.model_id));
    if (disableModel.fulfilled.match(outcome)) {
      toast.success('模型禁用成功');
      refresh();
      patchPanel(model.model_id, { is_valid: 0 });
    } else {
      toast.error('禁用模型失败');
    }
  }

  async function remove(model: Model) {
    if (!window.confirm('确定要删除这个模型吗？')) return;
    const outcome = await dispatch(deleteModel(model.model_id));
    if (deleteModel.fulfilled.match(outcome)) {
      toast.success('模型删除成功');
      refresh();
      if (panelOpen && panelModel?.model_id === model.model_id) closePanel();
    } else {
      toast.error('删除模型失败');
    }
  }

  const actions = {
    onOpen: openPanel,
    onEdit: openEdit,
    onEnable: (m: Model) => void enable(m),
    onDisable: (m: Model) => void disable(m),
    onDelete: (m: Model) => void remove(m),
  };

  let body;
  if (loading) {
    body = <ListSpinner />;
  } else if (shown.length === 0) {
    body =
      search || typeFilter !== ALL_TYPES ? (
        <div className="flex flex-col items-center gap-2 py-16 text-center">
          <span className="text-gray-300 dark:text-gray-600">
            <SearchGlyph size={40} />
          </span>
          <p className="font-medium text-gray-700 dark:text-gray-200">没有找到匹配的模型</p>
          <p className="text-sm text-gray-500 dark:text-gray-400">尝试调整您的搜索条件或过滤器</p>
          <div className="flex gap-2">
            {search && <SecondaryButton onClick={() => setSearch('')}>清除搜索</SecondaryButton>}
            {typeFilter !== ALL_TYPES && (
              <SecondaryButton onClick={() => setTypeFilter(ALL_TYPES)}>显示全部</SecondaryButton>
            )}
          </div>
        </div>
      ) : (
        <div className="flex flex-col items-center gap-2 py-16 text-center">
          <span className="rounded-full bg-purple-100 p-4 dark:bg-purple-900/40">
            <TypeIcon typeValue={ALL_TYPES} modelTypes={[]} size="large" />
          </span>
          <p className="font-medium text-gray-700 dark:text-gray-200">暂无模型配置</p>
          <p className="text-sm text-gray-500 dark:text-gray-400">
            点击"添加模型"按钮开始创建您的第一个自定义模型
          </p>
          <PrimaryButton onClick={openAdd}>
            <PlusGlyph size={14} />
            添加模型
          </PrimaryButton>
        </div>
      );
  } else if (view === 'card') {
    body = <ModelCards models={shown} modelTypes={modelTypes} {...actions} />;
  } else {
    body = (
      <ModelTable
        models={shown}
        modelTypes={modelTypes}
        sort={sort}
        onSort={(key) => setSort((current) => nextSort(current, key))}
        {...actions}
      />
    );
  }

  return (
    <div className="mx-auto max-w-7xl space-y-6 p-6 text-gray-900 dark:text-gray-100">
      <h1 className="bg-primary-gradient bg-clip-text text-2xl font-bold text-transparent">
        模型配置
      </h1>
      <div className={`${CARD_CLASS} space-y-3 p-4`}>
        <p className="text-sm text-gray-600 dark:text-gray-300">添加和管理您的自定义模型</p>
        <div className="flex items-center gap-3">
          <SearchField value={search} placeholder="搜索模型..." onChange={setSearch} />
          <button
            type="button"
            aria-label="筛选"
            onClick={() => setSheetOpen(true)}
            className="rounded-lg border border-gray-200 p-2 text-gray-600 hover:bg-gray-100 md:hidden dark:border-gray-600 dark:text-gray-300 dark:hover:bg-gray-700"
          >
            <FilterGlyph />
          </button>
          <ViewToggle view={view} onToggle={() => setView(view === 'card' ? 'list' : 'card')} />
          <PrimaryButton onClick={openAdd}>
            <PlusGlyph size={14} />
            添加模型
          </PrimaryButton>
        </div>
        <div className="hidden flex-wrap gap-2 md:flex" data-testid="type-chips">
          {typeFilterOptions(modelTypes).map((value) => (
            <button
              key={value}
              type="button"
              aria-pressed={value === typeFilter}
              onClick={() => setTypeFilter(value)}
              className={`inline-flex items-center gap-1 rounded-full px-3 py-1 text-sm transition ${
                value === typeFilter
                  ? 'bg-primary-gradient text-white'
                  : 'bg-gray-100 text-gray-700 hover:bg-gray-200 dark:bg-gray-700 dark:text-gray-200 dark:hover:bg-gray-600'
              }`}
            >
              <TypeIcon typeValue={value} modelTypes={modelTypes} size="small" />
              {typeFilterLabel(value, modelTypes)}
            </button>
          ))}
          <button
            type="button"
            title="添加新模型类型"
            aria-label="添加新模型类型"
            onClick={() => setTypeFormOpen(true)}
            className="rounded-full bg-gray-100 px-3 py-1 text-sm text-gray-700 hover:bg-gray-200 dark:bg-gray-700 dark:text-gray-200"
          >
            +
          </button>
        </div>
      </div>
      <section className={CARD_CLASS}>
        <header className="flex items-center justify-between border-b border-gray-100 px-4 py-3 dark:border-gray-700">
          <h2 className="font-semibold">模型列表</h2>
          <Count n={shown.length} noun="模型" />
        </header>
        <div className="p-4">{body}</div>
        {shown.length > 0 && (
          <footer className="flex items-center justify-between border-t border-gray-100 px-4 py-3 text-xs text-gray-500 dark:border-gray-700 dark:text-gray-400">
            <Count n={shown.length} noun="模型" />
            <span>模型将用于聊天对话和 AI 请求</span>
          </footer>
        )}
      </section>
      {sheetOpen && (
        <FilterSheet
          modelTypes={modelTypes}
          selected={typeFilter}
          onSelect={(value) => {
            setTypeFilter(value);
            setSheetOpen(false);
          }}
          onAddType={() => {
            setSheetOpen(false);
            setTypeFormOpen(true);
          }}
          onClose={() => setSheetOpen(false)}
        />
      )}
      <ModelDetailPanel
        open={panelOpen}
        model={panelModel}
        modelTypes={modelTypes}
        providers={providers}
        onClose={closePanel}
        {...actions}
      />
      {modelForm.open && (
        <ModelForm
          editing={modelForm.model !== null}
          initial={modelForm.initial}
          modelTypes={modelTypes}
          providers={providers}
          loading={loading}
          onSubmit={(values) => void submitModel(values)}
          onClose={() => setModelForm({ open: false })}
        />
      )}
      {typeFormOpen && (
        <ModelTypeForm
          loading={typeLoading}
          onSubmit={(values) => void submitType(values)}
          onClose={() => setTypeFormOpen(false)}
        />
      )}
    </div>
  );
}
