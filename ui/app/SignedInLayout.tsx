import MainLayout from '../core/MainLayout';
import { MathJaxProvider } from '../core/MathJaxContext';
import './sections';

// Everything behind the sign-in: the frame of route "/", the sections' registrations and the math
// typesetter (which starts loading once this frame is on screen). The application fetches this
// module only once a user is signed in, so the login page carries none of it; each section's page
// follows on its own when first shown.

export default function SignedInLayout() {
  return (
    <MathJaxProvider>
      <MainLayout />
    </MathJaxProvider>
  );
}
