import { lazy, Suspense, useEffect, useMemo, useRef } from 'react';
import { Route, Routes } from 'react-router-dom';
import { loadUserInfoFromStorage } from '../account/userSlice';
import AuthGuard from '../account/AuthGuard';
import { followCloseRequests } from '../core/closeRequests';
import { highlighter } from '../core/highlighter';
import { useAppDispatch, useAppSelector } from '../core/hooks';
import Loading from '../core/Loading';
import MainLayout from '../core/MainLayout';
import { MathJaxProvider } from '../core/MathJaxContext';
import TitleBar from '../core/TitleBar';
import { createWindowControlHandlers } from '../core/windowControls';
import './sections';

const LoginPage = lazy(() => import('../account/LoginPage'));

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
              <MainLayout />
            </AuthGuard>
          }
        />
        <Route path="*" element={null} />
      </Routes>
    </Suspense>
  );
}

/** The application root: title bar, math typesetter context, layout container. */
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
      <MathJaxProvider>
        <div className="layout" ref={layout}>
          <AppRoutes />
        </div>
      </MathJaxProvider>
    </>
  );
}
