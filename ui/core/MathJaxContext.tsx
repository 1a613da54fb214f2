import { createContext, useContext, type ReactNode } from 'react';

// Holds the math typesetter's configuration for everything below the application root. The
// typesetter itself is loaded by the conversation view when it first needs it.
export interface MathJaxSettings {
  version: 3;
  config: Record<string, unknown>;
}

export const defaultMathJaxSettings: MathJaxSettings = {
  version: 3,
  config: {
    tex: {
      inlineMath: [
        ['$', '$'],
        ['\\(', '\\)'],
      ],
      displayMath: [
        ['$$', '$$'],
        ['\\[', '\\]'],
      ],
    },
  },
};

const MathJaxSettingsContext = createContext<MathJaxSettings>(defaultMathJaxSettings);

export function MathJaxProvider({
  settings = defaultMathJaxSettings,
  children,
}: {
  settings?: MathJaxSettings;
  children: ReactNode;
}) {
  return (
    <MathJaxSettingsContext.Provider value={settings}>{children}</MathJaxSettingsContext.Provider>
  );
}

export function useMathJaxSettings(): MathJaxSettings {
  return useContext(MathJaxSettingsContext);
}
