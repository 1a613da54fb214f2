import DOMPurify from 'dompurify';
import { isLiveLinkUrl, isLocalImageUrl, schemeOf } from './safeUrl';

// Message HTML comes from the service, which renders a model's Markdown in safe mode; but the
// model's text can be steered by a prompt hidden in a pasted document, and records of other
// origins reach the list too. The page therefore never inserts message HTML as it comes: it is
// parsed in an inert document (nothing runs or loads there), cleaned, and only then adopted
// into the page.

const purifier = DOMPurify(window);

// Elements that load media or submit data by themselves; DOMPurify already drops scripts,
// frames, objects and event handler attributes.
const FORBID_TAGS = ['style', 'form', 'video', 'audio', 'source', 'picture', 'track'];
const FORBID_ATTR = ['srcset', 'background', 'poster', 'ping', 'action', 'formaction'];

// Inline style may set colours and sizes (attachments carry some), never fetch anything:
// url() and image functions load addresses, and escapes or comments could hide them.
const FETCHING_STYLE = /url|image|@import|expression|\\|\/\*/i;

purifier.addHook('uponSanitizeAttribute', (node, data) => {
  const name = data.attrName;
  if (name === 'href' || name === 'xlink:href') {
    if (!isLiveLinkUrl(data.attrValue)) data.keepAttr = false;
  } else if (name === 'src') {
    // Only images may name a source; which images load is decided after cleaning.
    if (node.nodeName !== 'IMG') data.keepAttr = false;
  } else if (name === 'style') {
    if (FETCHING_STYLE.test(data.attrValue)) data.keepAttr = false;
  }
});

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
  const cleaned = purifier.sanitize(html, {
    RETURN_DOM_FRAGMENT: true,
    USE_PROFILES: { html: true },
    FORBID_TAGS,
    FORBID_ATTR,
  });
  const fragment = cleaned ?? document.createDocumentFragment();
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
