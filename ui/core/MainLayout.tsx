// The page of route "/": section rail, sidebars and section content are built by the frame.
export default function MainLayout() {
  return <div className="main-layout flex h-full w-full" data-testid="main-layout" />;
}
