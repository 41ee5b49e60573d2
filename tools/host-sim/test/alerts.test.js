// A key that cannot do its job says so on the key: the host's alert for a
// press its own settings stop, and for an image the host could not take; the
// check mark for a saved position, which has nothing else to show.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { solidPng } from '../lib/index.js';
import { buildUnderTest, sessionForSuite, settings, pressAndCollect } from './support/e2e.js';

const build = buildUnderTest();

const CANNOT_WORK = [
  { name: 'a command the plugin does not know', settings: { my_mouse_event: 'MOUSE_LEFT_CLIK' } },
  { name: 'a number that does not read', settings: { my_mouse_event: 'MOUSE_LEFT_CLICK', my_sleep: 'soon' } },
  { name: 'a modifier that names no key', settings: { my_mouse_event: 'MOUSE_LEFT_CLICK', my_modifiers: 'CTRL+HYPER' } },
  { name: 'steps that do not parse', settings: { my_mouse_event: 'MOUSE_SEQUENCE', my_steps: 'click left\nhop 3' } },
  { name: 'a monitor that is not there', settings: { my_mouse_event: 'MOUSE_CLICK_AT', my_monitor: '9' } },
  { name: 'a slot that is none', settings: { my_mouse_event: 'MOUSE_POS_RESTORE', my_slot: '10' } },
];

describe(`${build.name} build: a key that cannot work shows the alert`, { skip: build.needsRecorder }, () => {
  const suite = sessionForSuite(build);
  let big;
  before(() => {
    // Its setImage would be a frame over 16 MiB, which ends OpenDeck's connection.
    big = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'deckmouse-big-')), 'big.png');
    const png = solidPng(8, 8, [1, 2, 3]);
    fs.writeFileSync(big, Buffer.concat([png, Buffer.alloc(13 * 1024 * 1024 - png.length)]));
  });
  after(() => fs.rmSync(path.dirname(big), { recursive: true, force: true }));

  for (const [index, row] of CANNOT_WORK.entries()) {
    it(`a press with ${row.name}: the alert, and no input`, async () => {
      const { host } = suite.session;
      const context = `cannot-${index}`;
      host.willAppear(context, { settings: settings(row.settings) });
      const { sentAt, events } = await pressAndCollect(suite.session, context);
      const [alert] = await host.waitForMessages('showAlert', { context, after: sentAt });
      assert.ok(alert);
      assert.deepEqual(events, []);
    });
  }

  it('a press that works shows no alert, and a saved position the check mark', async () => {
    const { host } = suite.session;
    host.willAppear('works', { settings: settings({ my_mouse_event: 'MOUSE_LEFT_CLICK' }) });
    host.willAppear('save', { settings: settings({ my_mouse_event: 'MOUSE_POS_SAVE', my_slot: '3' }) });
    const { sentAt, events } = await pressAndCollect(suite.session, 'works', { expectedCount: 2 });
    assert.equal(events.length, 2);
    host.keyDown('save');
    host.keyUp('save');
    await host.waitForMessages('showOk', { context: 'save', after: sentAt });
    await suite.session.settle();
    assert.deepEqual(host.fromPlugin.filter((entry) => entry.time >= sentAt && entry.json?.event === 'showAlert'), []);
  });

  it('an image too large for the host: the alert, the key keeps working', async () => {
    const { host } = suite.session;
    host.willAppear('big', { settings: settings({ my_mouse_event: 'MOUSE_LEFT_CLICK' }) });
    await suite.session.settle();
    const sentAt = host.sendToPlugin('big', { 'background-image': suite.session.pluginPath(big) });
    await host.waitForMessages('showAlert', { context: 'big', after: sentAt });
    const { events } = await pressAndCollect(suite.session, 'big', { expectedCount: 2 });
    assert.equal(events.length, 2);
    assert.deepEqual(host.images.filter((image) => image.context === 'big' && image.time >= sentAt), []);
  });
});
