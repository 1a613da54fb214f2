import { describe, expect, it } from 'vitest';
import { whiteboardScene } from './scene';

const rect = { id: 'r1', type: 'rectangle', x: 10, y: 20, width: 100, height: 50 };

describe('the scene a stored whiteboard opens with', () => {
  it('keeps the drawing and its view state, scrolled to fit', () => {
    const scene = whiteboardScene({
      elements: [rect],
      state: { viewBackgroundColor: '#fafafa', gridSize: 20, zoom: { value: 2 } },
    });
    expect(scene).toEqual({
      elements: [rect],
      appState: { viewBackgroundColor: '#fafafa', gridSize: 20, zoom: { value: 2 } },
      scrollToContent: true,
    });
  });

  it('drops the saving session state the component cannot take back', () => {
    const { appState } = whiteboardScene({
      elements: [],
      state: {
        collaborators: {},
        selectedElementIds: { r1: true },
        openDialog: { name: 'help' },
        editingTextElement: rect,
        theme: 'dark',
      },
    });
    expect(appState).toEqual({ theme: 'dark' });
  });

  it.each([
    ['no data', undefined],
    ['data of the wrong kind', 'drawing'],
    ['elements that are not a list', { elements: { r1: rect }, state: [] }],
  ])('opens an empty board for %s', (_name, data) => {
    expect(whiteboardScene(data)).toEqual({ elements: [], appState: {}, scrollToContent: true });
  });

  it('skips damaged entries and keeps the rest', () => {
    const { elements } = whiteboardScene({ elements: [null, 7, { id: 'x' }, rect] });
    expect(elements).toEqual([rect]);
  });

  it('leaves the stored data untouched', () => {
    const state = { collaborators: {}, theme: 'light' };
    whiteboardScene({ elements: [rect], state });
    expect(state).toEqual({ collaborators: {}, theme: 'light' });
  });
});
