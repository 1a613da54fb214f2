import { useLayoutEffect, useState, type ReactNode } from 'react';

// The theme class ("light" or "dark") chosen by local storage `theme`. The style sheet holds
// the palette and overrides it under "dark".

const DEFAULT_THEME = 'light';

/** The stored theme name, or "light" when the key is absent or not usable as a class name. */
function storedTheme(): string {
  const value = localStorage.getItem('theme');
  // A class list refuses empty tokens and tokens with white space.
  if (value === null || value === '' || /\s/.test(value)) return DEFAULT_THEME;
  return value;
}

/** Puts the stored theme's class on the document root when the main layout first shows. */
export function ThemeProvider({ children }: { children: ReactNode }) {
  const [theme] = useState(storedTheme);
  useLayoutEffect(() => {
    document.documentElement.classList.add(theme);
  }, [theme]);
  return <>{children}</>;
}
