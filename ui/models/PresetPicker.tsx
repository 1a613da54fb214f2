import { useEffect, useState } from 'react';
import { detectLocalServers, type LocalDetection } from './providerChecks';
import { CLOUD_PRESETS, localPreset, type ProviderPreset } from './providerPresets';
import { INPUT_CLASS } from './pageParts';

/**
 * A choice of well-known services and of the model servers on this machine, which the service
 * probes when the picker opens; choosing one fills the form.
 */
export default function PresetPicker({ onChoose }: { onChoose: (preset: ProviderPreset) => void }) {
  const [local, setLocal] = useState<LocalDetection | null>(null);
  const [detecting, setDetecting] = useState(true);
  const [choice, setChoice] = useState('');

  useEffect(() => {
    let alive = true;
    detectLocalServers()
      .then((found) => alive && setLocal(found))
      .catch(() => alive && setLocal(null))
      .finally(() => alive && setDetecting(false));
    return () => {
      alive = false;
    };
  }, []);

  const servers = local?.servers ?? [];
  function choose(key: string) {
    setChoice(key);
    const [group, index] = key.split(':');
    const position = Number(index);
    if (group === 'cloud' && CLOUD_PRESETS[position]) onChoose(CLOUD_PRESETS[position]);
    if (group === 'local' && servers[position]) onChoose(localPreset(servers[position]));
  }

  return (
    <div className="space-y-1">
      <label
        htmlFor="provider-preset"
        className="block text-sm font-medium text-gray-700 dark:text-gray-200"
      >
        快速填写
      </label>
      <select
        id="provider-preset"
        value={choice}
        onChange={(e) => choose(e.target.value)}
        className={INPUT_CLASS}
      >
        <option value="">选择常用服务或本机模型服务，自动填写地址…</option>
        <optgroup label="常用服务">
          {CLOUD_PRESETS.map((preset, i) => (
            <option key={preset.provider} value={`cloud:${i}`}>
              {preset.name} — {preset.baseurl}
            </option>
          ))}
        </optgroup>
        <optgroup label="本机模型服务">
          {detecting && <option disabled>正在检测本机模型服务…</option>}
          {servers.map((server, i) => (
            <option
              key={`${server.name}-${server.baseurl}`}
              value={`local:${i}`}
              disabled={!local?.probed}
            >
              {server.name} — {server.baseurl}
              {local?.probed ? (server.answered ? '（已检测到）' : '（未运行）') : ''}
            </option>
          ))}
        </optgroup>
      </select>
      <p className="text-xs text-gray-500 dark:text-gray-400" data-testid="local-detection">
        {detecting
          ? '正在检测本机模型服务…'
          : local === null
            ? '无法检测本机模型服务'
            : !local.probed
              ? local.message
              : `本机检测到 ${servers.filter((s) => s.answered).length} 个模型服务`}
      </p>
    </div>
  );
}
