import { lazy, Suspense, useEffect, useMemo, useRef } from 'react';
import { Route, Routes } from 'react-router-dom';
import { loadUserInfoFromStorage } from '../account/userSlice';
import AuthGuard from '../account/AuthGuard';
import { followCloseRequests } from '../core/closeRequests';
import { highlighter } from '../core/highlighter';
import { useAppDispatch, useAppSelector } from '../core/hooks';
import Loading from '../core/Loading';
import TitleBar from '../core/TitleBar';
import { createWindowControlHandlers } from '../core/windowControls';

// The login page and the signed-in frame are fetched when first shown; neither carries the other.
const LoginPage = lazy(() => import('../account/LoginPage'));
const SignedInLayout = lazy(() => import('./SignedInLayout'));

/** Routes "/" and "/login"; any other path shows nothing under the title bar. */
function AppRoutes() {
  return (
    <Suspense fallback={<Loading />}>
      <Routes>
        <Route path="/login" element={<LoginPage />} />
        <Route
          path="/"
          element={
            <AuthGuard>
              <SignedInLayout />
            </AuthGuard>
          }
        />
        <Route path="*" element={null} />
      </Routes>
    </Suspense>
  );
}

/** The application root: title bar and layout container. */
export default function App() {
  const dispatch = useAppDispatch();
  const isMaximized = useAppSelector((state) => state.ui.isMaximized);
  const keyword = useAppSelector((state) => state.search.keyword);
  const layout = useRef<HTMLDivElement>(null);
  const windowHandlers = useMemo(() => createWindowControlHandlers(dispatch), [dispatch]);

  useEffect(() => {
    void dispatch(loadUserInfoFromStorage());
  }, [dispatch]);

  // A close through the window manager sends pending saves first, like the close button.
  useEffect(() => {
    const following = followCloseRequests(windowHandlers.close);
    return () => void following.then((stop) => stop());
  }, [windowHandlers]);

  useEffect(() => {
    highlighter.init(layout.current);
    return () => highlighter.clearHighlight();
  }, []);

  useEffect(() => {
    if (keyword) highlighter.highlight(keyword);
    else highlighter.clearHighlight();
  }, [keyword]);

  return (
    <>
      <TitleBar isMaximized={isMaximized} {...windowHandlers} />
      <div className="layout" ref={layout}>
        <AppRoutes />
      </div>
    </>
  );
}
