import { DocxPlugin } from '@platejs/docx';
import { JuicePlugin } from '@platejs/juice';
import { createSlatePlugin, KEYS } from 'platejs';

/** Elements whose content never becomes document text. */
const DROPPED = 'script, noscript, template, object, embed, applet, link, meta, base, form';

const httpAddress = (src: string | null) => !!src && /^https?:\/\//i.test(src.trim());

/**
 * Pasted HTML with its active parts taken out: scripts and the like with their content, event
 * attributes, script addresses, and frames other than media embeds with http(s) addresses.
 */
export function cleanPastedHtml(html: string): string {
  const doc = new DOMParser().parseFromString(html, 'text/html');
  doc.querySelectorAll(DROPPED).forEach((el) => el.remove());
  doc.querySelectorAll('iframe, frame, frameset').forEach((el) => {
    if (el.tagName !== 'IFRAME' || !httpAddress(el.getAttribute('src'))) el.remove();
  });
  doc.querySelectorAll('*').forEach((el) => {
    for (const attr of Array.from(el.attributes)) {
      const name = attr.name.toLowerCase();
      const value = attr.value.trim().toLowerCase();
      if (name.startsWith('on') || name === 'srcdoc' || name === 'formaction') {
        el.removeAttribute(attr.name);
      } else if (
        ['href', 'src', 'xlink:href', 'action', 'background', 'poster'].includes(name) &&
        /^(javascript|vbscript|data:text)/.test(value.replace(/\s+/g, ''))
      ) {
        el.removeAttribute(attr.name);
      }
    }
  });
  return doc.body?.innerHTML ?? '';
}

/** The last step before pasted HTML is read into nodes. */
const HtmlSafetyPlugin = createSlatePlugin({
  key: 'htmlSafety',
  inject: {
    plugins: { [KEYS.html]: { parser: { transformData: ({ data }) => cleanPastedHtml(data) } } },
  },
});

/**
 * Pasted HTML: content from a word processor is cleaned (its pictures taken from the RTF data),
 * style sheets are applied to the elements as inline styles, then the active parts are removed.
 * The HTML reader runs the injected transforms from the last plugin to the first, so the safety
 * pass comes first here and runs last, after the style sheets have been inlined.
 */
export const htmlPastePlugins = [HtmlSafetyPlugin, JuicePlugin, DocxPlugin];
