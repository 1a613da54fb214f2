import { registerSectionPage } from '../core/sectionPages';
import SettingsSection from './SettingsSection';

// The settings section (profile, models, providers) shows its own page; it has no lists or tabs
// for the frame to start.

registerSectionPage('settings', SettingsSection);
