// Pictures of the settings pages at the host's panel width, as a user sees
// them: a held scroll's key in English, German and Japanese, and a sequence.
//   node tests/page/screenshots.mjs <org.deckmouse.sdPlugin folder> <output folder>
// A folder from before the actions by function shows the one "Mouse" action.
import fs from 'node:fs';
import path from 'node:path';
import { startFakeHost } from './lib/fake-host.mjs';
import { launchBrowser, openSettingsPage, ACTION_UUID } from './lib/browser.mjs';

const PANEL_WIDTH = 350;
const [folder, out] = process.argv.slice(2);
if (!folder || !out) {
  console.error('usage: node screenshots.mjs <plugin folder> <output folder>');
  process.exit(2);
}

const actions = JSON.parse(fs.readFileSync(path.join(folder, 'manifest.json'), 'utf8')).Actions.map((a) => a.UUID);
const actionFor = (uuid) => (actions.includes(uuid) ? uuid : ACTION_UUID);
const scroll = { my_mouse_event: 'MOUSE_WHEEL_HOLD', my_wheel: '120', my_sleep: '50' };
const sequence = { my_mouse_event: 'MOUSE_SEQUENCE', my_steps: 'move 200 300\nclick left\nwait 200\nwheel -240\nreturn' };
const PICTURES = [
  { name: 'scroll-en', language: 'en', settings: scroll, action: 'org.deckmouse.scroll' },
  { name: 'scroll-de', language: 'de', settings: scroll, action: 'org.deckmouse.scroll' },
  { name: 'scroll-ja', language: 'ja', settings: scroll, action: 'org.deckmouse.scroll' },
  { name: 'sequence-en', language: 'en', settings: sequence, action: 'org.deckmouse.sequence' },
];

fs.mkdirSync(out, { recursive: true });
const host = await startFakeHost({ root: path.dirname(path.resolve(folder)) });
const browser = await launchBrowser();
try {
  for (const { name, language, settings, action } of PICTURES) {
    const page = await openSettingsPage(browser.context, host, { language, settings, action: actionFor(action) });
    await page.setViewportSize({ width: PANEL_WIDTH, height: 200 });
    const file = path.join(out, `${name}.png`);
    await page.screenshot({ path: file, fullPage: true });
    console.log(file, await page.evaluate(() => document.documentElement.scrollHeight), 'px tall');
    await page.close();
  }
} finally {
  await browser.close();
  await host.close();
}
