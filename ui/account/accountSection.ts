import { registerSectionPage } from '../core/sectionPages';

// The settings section (profile, models, providers) shows its own page; it has no lists or tabs
// for the frame to start.

registerSectionPage('settings', () => import('./SettingsSection'));
