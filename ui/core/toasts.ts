import toast from 'react-hot-toast';

/** A warning toast; the toast library has success and error kinds only. */
export function warningToast(message: string) {
  return toast(message, { icon: '⚠️' });
}
