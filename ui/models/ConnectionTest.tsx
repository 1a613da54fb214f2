import { useEffect, useRef, useState } from 'react';
import { Spinner } from './glyphs';
import { checkConnection, type ConnectionResult, type ConnectionTarget } from './providerChecks';
import { SecondaryButton } from './pageParts';

/**
 * The "测试连接" button and its one-sentence verdict. `target` is read at the click, so the
 * check uses what the form holds right then.
 */
export default function ConnectionTest({ target }: { target: () => ConnectionTarget }) {
  const [checking, setChecking] = useState(false);
  const [result, setResult] = useState<ConnectionResult | null>(null);
  const [failure, setFailure] = useState('');
  const alive = useRef(true);
  useEffect(
    () => () => {
      alive.current = false;
    },
    [],
  );

  async function run() {
    setChecking(true);
    setResult(null);
    setFailure('');
    try {
      const verdict = await checkConnection(target());
      if (alive.current) setResult(verdict);
    } catch (error) {
      if (alive.current) setFailure(error instanceof Error ? error.message : String(error));
    } finally {
      if (alive.current) setChecking(false);
    }
  }

  const sentence = result?.message || failure;
  const good = result?.works === true;
  return (
    <div className="flex min-w-0 flex-1 items-center gap-3">
      <SecondaryButton onClick={() => void run()} disabled={checking}>
        {checking && <Spinner size={14} />}
        测试连接
      </SecondaryButton>
      {sentence && (
        <p
          role="status"
          data-testid="connection-result"
          data-outcome={result?.outcome ?? 'failed'}
          className={`min-w-0 text-sm ${good ? 'text-green-600 dark:text-green-400' : 'text-red-600 dark:text-red-400'}`}
        >
          {sentence}
        </p>
      )}
    </div>
  );
}
