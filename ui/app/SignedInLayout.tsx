import MainLayout from '../core/MainLayout';
import { MathJaxProvider } from '../core/MathJaxContext';
import { loadSectionPage } from '../core/sectionPages';
import './sections';

// Everything behind the sign-in: the frame of route "/", the sections' registrations and the math
// typesetter (which starts loading once this frame is on screen). The application fetches this
// module only once a user is signed in, so the login page carries none of it; each section's page
// follows on its own when first shown, except the chat section's, which the frame opens on and
// which is therefore fetched alongside it (a failure shows when the section is drawn).
void loadSectionPage('ai').catch(() => undefined);

export default function SignedInLayout() {
  return (
    <MathJaxProvider>
      <MainLayout />
    </MathJaxProvider>
  );
}
