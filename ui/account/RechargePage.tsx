/** Account top-up is not part of this build; the page says so instead of pretending. */
export default function RechargePage() {
  return (
    <div className="mx-auto max-w-3xl space-y-6 p-6 text-gray-900 dark:text-gray-100">
      <h1 className="bg-primary-gradient bg-clip-text text-2xl font-bold text-transparent">
        账户充值
      </h1>
      <div className="rounded-xl border border-gray-200 bg-white p-6 text-sm text-gray-600 shadow-sm dark:border-gray-700 dark:bg-gray-800 dark:text-gray-300">
        此版本暂不提供账户充值功能。
      </div>
    </div>
  );
}
