import { LinkRules } from '@platejs/link';
import { LinkPlugin } from '@platejs/link/react';
import { PlateElement, type PlateElementProps } from 'platejs/react';

const SCHEMES = new Set(['http:', 'https:', 'mailto:', 'tel:']);

/**
 * The address a link may open: only http, https, mailto and tel addresses. Anything else
 * (javascript:, data:, file:, relative paths into the program itself) is shown as plain text
 * without a target.
 */
export function safeLinkHref(url: unknown): string | undefined {
  if (typeof url !== 'string') return undefined;
  const trimmed = url.trim();
  let parsed: URL;
  try {
    parsed = new URL(trimmed);
  } catch {
    return undefined;
  }
  return SCHEMES.has(parsed.protocol) ? trimmed : undefined;
}

function LinkElement(props: PlateElementProps) {
  const href = safeLinkHref(props.element.url);
  return (
    <PlateElement
      {...props}
      as="a"
      className="nb-link"
      attributes={{
        ...props.attributes,
        href,
        target: href ? (props.element.target as string | undefined) : undefined,
        rel: href ? 'noopener noreferrer' : undefined,
      }}
    >
      {props.children}
    </PlateElement>
  );
}

/**
 * Links: an address typed and followed by a space becomes a link, a pasted address over selected
 * text links it, and pasted HTML links open in a new tab unless they say otherwise.
 */
export const linkPlugins = [
  LinkPlugin.withComponent(LinkElement).configure({
    options: { allowedSchemes: ['http', 'https', 'mailto', 'tel'] },
    inputRules: [
      LinkRules.autolink({ variant: 'space' }),
      LinkRules.autolink({ variant: 'paste' }),
    ],
    // The element computes its own attributes from the address (see safeLinkHref).
    node: { props: () => ({}) },
  }),
];
