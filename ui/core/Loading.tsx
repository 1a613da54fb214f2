/** Placeholder while on-demand code or the user record loads; marked busy for assistive tools. */
export default function Loading() {
  return (
    <div className="flex h-screen items-center justify-center" aria-busy="true">
      加载中...
    </div>
  );
}
