// Writes the Debian copyright file (machine-readable format) that both packages install: the
// program's own code, every npm package the interface is built from (the production packages of
// package-lock.json, each with the copyright lines of its own license file), the whiteboard's
// fonts, the JSON library compiled in from its headers, and the text of each license named.
//   node packaging/copyright.mjs REPO OUTPUT
import { existsSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { licenseTexts, ownLicense } from './licenses.mjs';

const [repo, output] = process.argv.slice(2);
if (!repo || !output) {
  console.error('usage: node packaging/copyright.mjs REPO OUTPUT');
  process.exit(2);
}

const texts = licenseTexts(repo);
const lock = JSON.parse(readFileSync(join(repo, 'package-lock.json'), 'utf8'));
const maintainer = 'Tessaro maintainers <maintainers@users.noreply.c-seed-c1ea8c81.example>';

// The drawing component ships these fonts without their licenses; the interface serves them.
// Holders are those written in each font's own name table; where a font names no license
// there, the license is its project's.
const whiteboardFonts = [
  ['Excalifont', ['2024 Excalidraw'], 'OFL-1.1'],
  [
    'Virgil',
    ['2020 Excalidraw', '2011 Your Own Font Foundry (as the font file itself states)'],
    'OFL-1.1',
  ],
  ['Nunito', ['2014 The Nunito Project Authors'], 'OFL-1.1'],
  ['Lilita', ['2011 Juan Montoreano'], 'OFL-1.1'],
  [
    'ComicShanns',
    [
      '2018 Shannon Miwa',
      '2023 Jesus Gonzalez',
      '2023 Rodrigo Batista de Moraes',
      '2024 Fini Jastrow',
      '2024 Kyle Beechly',
    ],
    'MIT',
  ],
  ['Cascadia', ['2020 Microsoft Corporation'], 'OFL-1.1'],
  // Liberation Sans 1.05, from before the family moved to the OFL with its 2.0 release.
  [
    'Liberation',
    ['2007 Red Hat, Inc.', '2007 Ascender Corporation (digitized data)'],
    'GPL-2 with font exception',
  ],
];

// The families the interface ships (ui/notes/editor/whiteboard/assetPaths.ts) must each have
// their paragraph here, or a font would be installed with no copyright statement.
const shipped = readFileSync(join(repo, 'ui/notes/editor/whiteboard/assetPaths.ts'), 'utf8')
  .match(/WHITEBOARD_FONT_FAMILIES = \[([^\]]*)\]/)?.[1]
  .match(/'[^']+'/g)
  ?.map((quoted) => quoted.slice(1, -1));
const listed = whiteboardFonts.map(([family]) => family);
if (!shipped || shipped.sort().join() !== [...listed].sort().join()) {
  throw new Error(
    `whiteboard fonts: shipped ${shipped?.join(', ')} but the copyright file lists ${listed.join(', ')}`,
  );
}

// A few packages name their license only in their license file, or in words of their own.
const licenseAliases = new Map([
  ['MIT (http://mootools.net/license.txt)', 'MIT'],
  ['(MIT AND Zlib)', 'MIT and Zlib'],
  ['(MPL-2.0 OR Apache-2.0)', 'MPL-2.0 or Apache-2.0'],
]);

function licenseFile(folder) {
  if (!existsSync(folder)) return null;
  const name = readdirSync(folder).find((entry) => /^(licen[cs]e|copying)/i.test(entry));
  return name ? readFileSync(join(folder, name), 'utf8') : null;
}

function declaredLicense(entry, folder, text) {
  if (entry.license) return licenseAliases.get(entry.license) ?? entry.license;
  const manifest = join(folder, 'package.json');
  if (existsSync(manifest)) {
    const { license, licenses } = JSON.parse(readFileSync(manifest, 'utf8'));
    if (typeof license === 'string') return licenseAliases.get(license) ?? license;
    if (Array.isArray(licenses) && licenses.length)
      return licenses.map((l) => l.type ?? l).join(' or ');
  }
  if (text && /Permission is hereby granted, free of charge/.test(text)) return 'MIT';
  throw new Error(`${folder}: no license found; name it in licenseAliases or add its text`);
}

function copyrightLines(text, folder) {
  const lines = (text ?? '')
    .split('\n')
    .map((line) => line.trim())
    .filter((line) => /^(copyright\b|\(c\)|©)/i.test(line) && /\d{4}|[A-Za-z]{3}/.test(line))
    .filter((line) => !/^copyright (notice|holders?|owners?)\b|^copyright and license/i.test(line))
    .map((line) => line.replace(/^copyright\s*(\(c\)|©)?\s*:?\s*/i, '').trim())
    .filter((line) => line.length > 0 && line.length < 200);
  if (lines.length) return [...new Set(lines)];
  const manifest = join(folder, 'package.json');
  const author = existsSync(manifest) ? JSON.parse(readFileSync(manifest, 'utf8')).author : null;
  const name = typeof author === 'string' ? author : author?.name;
  return [name ? `${name.replace(/\s*<[^>]*>|\s*\([^)]*\)/g, '')}` : 'its authors'];
}

// The packages the built interface can contain: everything installed for production.
const packages = Object.entries(lock.packages)
  .filter(([path, entry]) => path.startsWith('node_modules/') && !entry.dev && !entry.devOptional)
  .map(([path, entry]) => {
    const folder = join(repo, path);
    const text = licenseFile(folder);
    return {
      path,
      version: entry.version,
      license: declaredLicense(entry, folder, text),
      copyright: copyrightLines(text, folder),
    };
  })
  .sort((a, b) => a.path.localeCompare(b.path));

const field = (name, values) =>
  `${name}: ${values[0]}${values
    .slice(1)
    .map((v) => `\n ${v}`)
    .join('')}`;

const paragraphs = [
  [
    'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/',
    'Upstream-Name: Tessaro',
    `Upstream-Contact: ${maintainer}`,
    'Comment: The desktop program carries the interface compiled into its binary; the service',
    ' package installs the same interface in /usr/share/tessaro-service/ui. Both are built from',
    ' the npm packages listed below (the paths are those of the source tree).',
  ].join('\n'),
  [
    'Files: *',
    `Copyright: 2026 ${maintainer.replace(/ <.*/, '')}`,
    `License: ${ownLicense.name}`,
  ].join('\n'),
  [
    'Files: /usr/include/nlohmann/*',
    'Copyright: 2013-2022 Niels Lohmann <https://nlohmann.me>',
    'License: MIT',
    'Comment: The JSON library, compiled into both programs from its headers.',
  ].join('\n'),
  ...whiteboardFonts.map(([family, holders, license]) =>
    [
      `Files: node_modules/@excalidraw/excalidraw/dist/prod/fonts/${family}/*`,
      field('Copyright', holders),
      `License: ${license}`,
    ].join('\n'),
  ),
  ...packages.map((p) =>
    [
      `Files: ${p.path}/*`,
      field('Copyright', p.copyright),
      `License: ${p.license}`,
      `Comment: version ${p.version}`,
    ].join('\n'),
  ),
];

// One paragraph for each license named above, with its text or the system's copy of it.
const named = new Set([ownLicense.name, 'MIT']);
for (const [, , license] of whiteboardFonts) named.add(license);
for (const p of packages) for (const name of p.license.split(/ (?:and|or) /)) named.add(name);
const missing = [...named].filter((name) => name !== ownLicense.name && !texts[name]);
if (missing.length) throw new Error(`no text for the license(s) ${missing.join(', ')}`);

const body = (text) =>
  text
    .trim()
    .split('\n')
    .map((line) => (line.trim() ? ` ${line}` : ' .'))
    .join('\n');
paragraphs.push(`License: ${ownLicense.name}\n${body(ownLicense.text)}`);
for (const name of [...named].filter((n) => n !== ownLicense.name).sort())
  paragraphs.push(`License: ${name}\n${body(texts[name])}`);

writeFileSync(output, `${paragraphs.join('\n\n')}\n`);
