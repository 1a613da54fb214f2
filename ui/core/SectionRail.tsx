import type { ReactNode } from 'react';
import { AiGlyph, DocumentGlyph, GearGlyph } from './frameGlyphs';
import { useAppDispatch, useAppSelector } from './hooks';
import { switchSection } from './sections';
import { setActiveSection, type Section } from './uiSlice';

function RailButton(props: {
  section: Section;
  label: string;
  active: boolean;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      aria-label={props.label}
      title={props.label}
      aria-pressed={props.active}
      data-section={props.section}
      onClick={props.onClick}
      className={`m-[10px] flex items-center justify-center rounded-md p-[5px] transition-all duration-300 ${
        props.active
          ? 'bg-gradient-to-r from-[#3b82f6] to-[#a855f7] text-white'
          : 'bg-[#F0F0F0] text-gray-500'
      }`}
    >
      {props.children}
    </button>
  );
}

/** The narrow column at the left edge that switches between chat, notes and settings. */
export default function SectionRail() {
  const dispatch = useAppDispatch();
  const section = useAppSelector((state) => state.ui.activeSection);
  return (
    <nav
      className="flex h-full shrink-0 flex-col justify-between bg-[#F0F0F0]"
      data-testid="section-rail"
      data-tessaro-drag-region=""
    >
      <div className="flex flex-col" data-tessaro-drag-region="">
        <RailButton
          section="ai"
          label="AI对话"
          active={section === 'ai'}
          onClick={() => dispatch(switchSection('ai'))}
        >
          <AiGlyph size={32} />
        </RailButton>
        <RailButton
          section="notes"
          label="笔记"
          active={section === 'notes'}
          onClick={() => dispatch(switchSection('notes'))}
        >
          <DocumentGlyph size={32} />
        </RailButton>
      </div>
      <div className="flex flex-col" data-tessaro-drag-region="">
        <RailButton
          section="settings"
          label="设置"
          active={section === 'settings'}
          onClick={() => dispatch(setActiveSection('settings'))}
        >
          <GearGlyph size={24} height={32} />
        </RailButton>
      </div>
    </nav>
  );
}
