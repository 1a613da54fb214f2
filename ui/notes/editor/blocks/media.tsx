import { ImagePlugin, MediaEmbedPlugin } from '@platejs/media/react';
import { NodeApi, type TElement } from 'platejs';
import { PlateElement, type PlateElementProps, useFocused, useSelected } from 'platejs/react';
import { embedFor } from './embeds';
import { XPost } from './XPost';

/** Image sources that may be shown: http(s) addresses and data URLs of images. */
export const safeImageUrl = (url: unknown) =>
  typeof url === 'string' && /^(https?:\/\/|data:image\/)/i.test(url.trim()) ? url : undefined;

const captionText = (element: TElement) =>
  Array.isArray(element.caption)
    ? (element.caption as TElement[]).map((n) => NodeApi.string(n)).join('')
    : '';

function Figure({ props, children }: { props: PlateElementProps; children: React.ReactNode }) {
  const selected = useSelected();
  const focused = useFocused();
  const { element } = props;
  const align = (element.align as string | undefined) ?? 'center';
  const caption = captionText(element);
  return (
    <PlateElement {...props} className="nb-figure">
      <figure
        contentEditable={false}
        className={selected && focused ? 'nb-void-selected' : undefined}
        style={{
          width: (element.width as number | undefined) ?? undefined,
          maxWidth: '100%',
          marginLeft: align === 'left' ? 0 : 'auto',
          marginRight: align === 'right' ? 0 : 'auto',
        }}
      >
        {children}
        {caption && <figcaption className="nb-caption">{caption}</figcaption>}
      </figure>
      {props.children}
    </PlateElement>
  );
}

function ImageElement(props: PlateElementProps) {
  const src = safeImageUrl(props.element.url);
  return (
    <Figure props={props}>
      {src && <img src={src} alt="" className="nb-image" draggable={false} />}
    </Figure>
  );
}

function MediaEmbedElement(props: PlateElementProps) {
  const embed = embedFor(props.element.url);
  return (
    <Figure props={props}>
      {embed?.kind === 'frame' && (
        <div className="nb-embed" style={{ aspectRatio: embed.ratio }}>
          <iframe
            src={embed.src}
            title={embed.provider}
            allowFullScreen
            sandbox="allow-scripts allow-same-origin allow-presentation allow-popups"
          />
        </div>
      )}
      {embed?.kind === 'post' && <XPost key={embed.src} src={embed.src} id={embed.id} />}
    </Figure>
  );
}

/**
 * Images (dropped or pasted files become data URLs; a pasted image address becomes an image)
 * and embedded media, both centred unless aligned, with their captions.
 */
export const mediaPlugins = [
  ImagePlugin.withComponent(ImageElement),
  MediaEmbedPlugin.withComponent(MediaEmbedElement),
];
