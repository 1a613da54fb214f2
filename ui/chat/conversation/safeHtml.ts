import { isLiveLinkUrl, isLocalImageUrl, schemeOf } from './safeUrl';

// Message HTML comes from the service, which renders a model's Markdown in safe mode; but the
// model's text can be steered by a prompt hidden in a pasted document, and records of other
// origins reach the list too. The page therefore never inserts message HTML as it comes: it is
// parsed into a template's inert document (nothing runs or loads there), reduced to the
// elements and attributes that rich text needs, and only then adopted into the page. The nodes
// themselves are adopted, never serialised and parsed again, so what is checked is what shows.
// (A general sanitiser was measured at 2 to 3 ms per message, seconds for a long conversation;
// this walk costs about what parsing does.)

const XHTML = 'http://www.w3.org/1999/xhtml';

/** Elements dropped with all they hold: they run, load, embed, submit or hide content. */
// prettier-ignore
const DROPPED = new Set([
  'APPLET', 'AUDIO', 'BASE', 'CANVAS', 'DIALOG', 'EMBED', 'FORM', 'FRAME', 'FRAMESET', 'HEAD',
  'IFRAME', 'LINK', 'META', 'NOEMBED', 'NOFRAMES', 'NOSCRIPT', 'OBJECT', 'OPTION', 'PARAM',
  'PICTURE', 'PLAINTEXT', 'PORTAL', 'SCRIPT', 'SELECT', 'SLOT', 'SOURCE', 'STYLE', 'TEMPLATE',
  'TEXTAREA', 'TITLE', 'TRACK', 'VIDEO', 'XMP',
]);

/** Rich-text elements kept; any other element is replaced by what it holds. */
// prettier-ignore
const KEPT = new Set([
  'A', 'ABBR', 'B', 'BDI', 'BDO', 'BLOCKQUOTE', 'BR', 'BUTTON', 'CAPTION', 'CENTER', 'CITE',
  'CODE', 'COL', 'COLGROUP', 'DD', 'DEL', 'DETAILS', 'DFN', 'DIV', 'DL', 'DT', 'EM', 'FIGCAPTION',
  'FIGURE', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6', 'HR', 'I', 'IMG', 'INPUT', 'INS', 'KBD', 'LI',
  'MARK', 'OL', 'P', 'PRE', 'Q', 'RP', 'RT', 'RUBY', 'S', 'SAMP', 'SECTION', 'SMALL', 'SPAN',
  'STRIKE', 'STRONG', 'SUB', 'SUMMARY', 'SUP', 'TABLE', 'TBODY', 'TD', 'TFOOT', 'TH', 'THEAD',
  'TIME', 'TR', 'U', 'UL', 'VAR', 'WBR',
]);

/** Attributes any kept element may carry (besides `aria-*` and `data-*`). */
const GLOBAL_ATTRIBUTES = new Set(['class', 'id', 'title', 'lang', 'dir', 'role', 'style']);

/** Attributes of particular elements; addresses (`href`, `src`) are checked apart. */
const ELEMENT_ATTRIBUTES: Record<string, Set<string>> = {
  A: new Set(['href']),
  IMG: new Set(['src', 'alt', 'width', 'height']),
  TD: new Set(['align', 'colspan', 'rowspan']),
  TH: new Set(['align', 'colspan', 'rowspan', 'scope']),
  COL: new Set(['span']),
  COLGROUP: new Set(['span']),
  OL: new Set(['start', 'reversed', 'type']),
  LI: new Set(['value']),
  INPUT: new Set(['type', 'checked', 'disabled']),
  BUTTON: new Set(['type']),
  DETAILS: new Set(['open']),
  TIME: new Set(['datetime']),
  P: new Set(['align']),
  DIV: new Set(['align']),
};

// Inline style may set colours and sizes (attachments carry some), never fetch anything:
// url() and image functions load addresses, and escapes or comments could hide them.
const FETCHING_STYLE = /url|image|@import|expression|\\|\/\*/i;

function keepsAttribute(element: Element, name: string, value: string): boolean {
  if (name.startsWith('on')) return false;
  if (name.startsWith('aria-') || name.startsWith('data-')) return true;
  if (!GLOBAL_ATTRIBUTES.has(name) && !ELEMENT_ATTRIBUTES[element.tagName]?.has(name)) {
    return false;
  }
  switch (name) {
    case 'href':
      return isLiveLinkUrl(value);
    case 'style':
      return !FETCHING_STYLE.test(value);
    case 'id':
      // An id that names a property of the document or the window would shadow it.
      return value !== '' && !(value in document) && !(value in window);
    default:
      return true;
  }
}

/** Strips `root`'s descendants to the kept elements and attributes, in place. */
function cleanTree(root: ParentNode): void {
  const pending: Node[] = Array.from(root.childNodes);
  while (pending.length > 0) {
    const node = pending.pop()!;
    if (node.nodeType === Node.TEXT_NODE) continue;
    if (node.nodeType !== Node.ELEMENT_NODE) {
      // Comments and processing instructions show nothing.
      (node as ChildNode).remove();
      continue;
    }
    const element = node as Element;
    const tag = element.tagName;
    const dropped =
      element.namespaceURI !== XHTML ||
      DROPPED.has(tag) ||
      (tag === 'INPUT' && element.getAttribute('type')?.toLowerCase() !== 'checkbox');
    if (dropped) {
      element.remove();
      continue;
    }
    for (const child of Array.from(element.childNodes)) pending.push(child);
    if (!KEPT.has(tag)) {
      element.replaceWith(...Array.from(element.childNodes));
      continue;
    }
    for (const { name, value } of Array.from(element.attributes)) {
      if (!keepsAttribute(element, name, value)) element.removeAttribute(name);
    }
  }
}

export const REMOTE_IMAGE_CLASS = 'remote-image-link';

/**
 * Links to web, mail and phone addresses open outside the interface (the host hands links
 * meant for a new window to the system's browser); the page itself stays. Relative links such
 * as footnote references stay in the page.
 */
function openOutside(root: ParentNode): void {
  for (const link of Array.from(root.querySelectorAll('a[href]'))) {
    if (schemeOf(link.getAttribute('href') ?? '') === null) continue;
    link.setAttribute('target', '_blank');
    link.setAttribute('rel', 'noopener noreferrer');
  }
}

/** An image that is not loaded: a link to its address (opened on a click), or its text. */
function imageStandIn(image: HTMLImageElement): HTMLElement {
  const doc = image.ownerDocument;
  const source = image.getAttribute('src') ?? '';
  const alt = image.getAttribute('alt') ?? '';
  if (source !== '' && isLiveLinkUrl(source)) {
    const link = doc.createElement('a');
    link.className = REMOTE_IMAGE_CLASS;
    link.setAttribute('href', source);
    link.title = source;
    link.textContent = `图片：${alt || source}`;
    return link;
  }
  const text = doc.createElement('span');
  text.textContent = alt ? `图片：${alt}` : '图片';
  return text;
}

/**
 * `html` cleaned for the page, still detached and inert: no scripts, no event handlers, links
 * only to web, mail and phone addresses, and images only from data or blob addresses; other
 * images become links to their address.
 */
export function safeFragment(html: string): DocumentFragment {
  const template = document.createElement('template');
  template.innerHTML = html;
  const fragment = template.content;
  cleanTree(fragment);
  for (const image of Array.from(fragment.querySelectorAll('img'))) {
    if (!isLocalImageUrl(image.getAttribute('src') ?? '')) image.replaceWith(imageStandIn(image));
  }
  openOutside(fragment);
  return fragment;
}

/**
 * Removes link addresses that may not stay live and inline styles that could fetch from
 * everything under `root`, and sends the remaining outside links to a new window: the math
 * typesetter builds its own links and styles (TeX `\href`, `\style`) after the HTML was cleaned.
 */
export function disarmBuiltContent(root: ParentNode): void {
  for (const element of Array.from(root.querySelectorAll('[href]'))) {
    if (!isLiveLinkUrl(element.getAttribute('href') ?? '')) element.removeAttribute('href');
  }
  for (const element of Array.from(root.querySelectorAll('[style]'))) {
    if (FETCHING_STYLE.test(element.getAttribute('style') ?? '')) element.removeAttribute('style');
  }
  openOutside(root);
}
