import { ImagePlugin, MediaEmbedPlugin } from '@platejs/media/react';
import { CaptionPlugin } from '@platejs/caption/react';
import type { PlateElementProps } from 'platejs/react';
import { MediaFigure } from './mediaFigure';
import { embedFor } from './embeds';
import { XPost } from './XPost';

/** Image sources that may be shown: http(s) addresses and data URLs of images. */
export const safeImageUrl = (url: unknown) =>
  typeof url === 'string' && /^(https?:\/\/|data:image\/)/i.test(url.trim()) ? url : undefined;

function ImageElement(props: PlateElementProps) {
  const src = safeImageUrl(props.element.url);
  return (
    <MediaFigure props={props} kind="image">
      {src && <img src={src} alt="" className="nb-image" draggable={false} />}
    </MediaFigure>
  );
}

function MediaEmbedElement(props: PlateElementProps) {
  const embed = embedFor(props.element.url);
  return (
    <MediaFigure props={props} kind={embed?.kind === 'post' ? 'post' : 'video'}>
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
    </MediaFigure>
  );
}

/**
 * Images (dropped or pasted files become data URLs; a pasted image address becomes an image)
 * and embedded media, both centred unless aligned, resizable, with their captions.
 */
export const mediaPlugins = [
  ImagePlugin.withComponent(ImageElement),
  MediaEmbedPlugin.withComponent(MediaEmbedElement),
  CaptionPlugin.configure({ options: { query: { allow: ['img', 'media_embed'] } } }),
];
