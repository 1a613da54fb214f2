// The build settings the interface reads; each is optional and has a default where it is read.
interface ImportMetaEnv {
  readonly VITE_SERVICE_BASE?: string;
  readonly VITE_CAPTCHA_ID?: string;
  readonly VITE_MATHJAX_URL?: string;
}
