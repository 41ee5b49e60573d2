// The plugin as OpenDeck, the Linux host, drives it: after a reload or an
// update (SIGKILL, a new process, the queue of OpenDeck's start replayed,
// then a second willAppear with the settings as they are now) a key does
// what its settings say now; "Pick on screen" leaves the user's title on
// the key, where OpenDeck shows the manifest's title for a setTitle without
// one; an image file too large for one frame of OpenDeck's WebSocket
// library does not cost the connection; and a drag lock held at the
// reload's SIGKILL is let go of.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import WebSocket from 'ws';
import { isButtonOrWheel, withDeadline, COMMAND_QUIET_MS } from '../lib/index.js';
import { buildUnderTest, startSession, makeBundle, settings, inputText, releaseLeftDown, report } from './support/e2e.js';

const build = buildUnderTest();
const skip = build.needsRecorder || (build.wine && 'OpenDeck runs the Linux build here');

// The manifest's title of the key action: what a setTitle without a title
// puts back in OpenDeck.
const MANIFEST = JSON.stringify({ Actions: [{ UUID: 'org.deckmouse.mouse', States: [{ Image: 'images/key', Title: 'Mouse' }] }] });
const USER_TITLE = 'Mine';
const COUNTDOWN = ['3', '2', '1'];

// A key changed from a left to a right click on its settings page before
// OpenDeck reloads or updates the plugin, each in an OpenDeck of its own:
// after an update the new process hears of no multi-action's key, which
// would leave the next case's unknown. A multi-action's keys get no
// willAppear from the queue, and none at all after an update.
const CHANGES = [
  { name: 'a key, then a reload', update: false },
  { name: 'a key, then an update', update: true },
  { name: 'a key in a multi-action, then a reload', multiAction: 'multi', update: false },
  // After an update the plugin hears of such a key only from its keyDown.
  { name: 'a key in a multi-action, then an update', multiAction: 'multi', update: true },
];

// How a pick's countdown ends, each on a key of its own titled USER_TITLE.
const PICK_ENDS = [
  { name: 'runs out', end: () => {} },
  { name: 'is cancelled by the page', end: (host, context) => host.sendToPlugin(context, { pick: 'cancel' }) },
  { name: 'ends with the page closing', end: (host, context) => host.propertyInspectorDidDisappear(context) },
  { name: 'runs out on a key the user renamed after it appeared', rename: 'Renamed', end: () => {} },
];

const pickKey = (index) => `titled-${index}`;

const PICK_PROFILE = PICK_ENDS.map((row, index) => ({
  context: pickKey(index), title: USER_TITLE, coordinates: { column: index, row: 0 }, settings: settings({ my_mouse_event: 'MOUSE_CURSOR_POS' }),
}));

// The plugin run from its folder by an OpenDeck that shows `profile` at its
// start; `stop` ends both and removes the folder.
async function startOpenDeck(profile) {
  const layout = makeBundle(build, {}, { uuid: 'org.deckmouse', files: { 'manifest.json': MANIFEST } });
  let session;
  const stop = async () => {
    await session?.stop();
    fs.rmSync(layout.root, { recursive: true, force: true });
  };
  try {
    session = await startSession({ ...build, plugin: layout.exe }, { cwd: layout.bundle, host: 'opendeck', profile });
  } catch (error) {
    await stop();
    throw error;
  }
  return { session, stop };
}

// A settings page of `context` that stores `members`, as the page does on
// every change; OpenDeck hands them to the plugin.
async function saveOnPage(host, context, members) {
  const page = host.openPropertyInspector(context);
  const socket = new WebSocket(`ws://127.0.0.1:${page.port}`);
  try {
    await withDeadline(new Promise((resolve, reject) => socket.once('open', resolve).once('error', reject)), 5000, 'the page to connect');
    const registered = new Promise((resolve) => host.once('page-registered', resolve));
    socket.send(JSON.stringify({ event: page.registerEvent, uuid: page.uuid }));
    await withDeadline(registered, 5000, 'the page to register');
    const stored = new Promise((resolve) => host.once('settings', resolve));
    socket.send(JSON.stringify({ event: 'setSettings', context: page.uuid, payload: members }));
    await withDeadline(stored, 5000, 'the page\'s settings to be stored');
  } finally {
    socket.terminate();
  }
}

// The buttons and wheels `press` made: `count` of them, then whatever
// else comes within a pass wait.
async function inputOf(session, press, count) {
  const { recorder } = session;
  const mark = recorder.mark();
  await press();
  // Short of them, what came is shown by the caller's assertion.
  await recorder.waitForEvents(mark, (events) => events.length >= count, { filter: isButtonOrWheel, timeoutMs: 5000, what: `${count} button events` })
    .catch(() => {});
  await recorder.settle(COMMAND_QUIET_MS);
  return recorder.since(mark, isButtonOrWheel).map(inputText);
}

describe(`${build.name} build in OpenDeck: settings changed before a reload or an update`, { skip }, () => {
  for (const row of CHANGES) {
    it(`${row.name}: the key, changed from a left to a right click on its page, right-clicks after it`, async () => {
      const context = 'changed';
      const { session, stop } = await startOpenDeck([
        { context, multiAction: row.multiAction, settings: settings({ my_mouse_event: 'MOUSE_LEFT_CLICK' }) },
      ]);
      try {
        const { host } = session;
        const press = row.multiAction
          ? () => host.pressMultiAction(row.multiAction)
          : () => {
            host.keyDown(context);
            host.keyUp(context);
          };
        await saveOnPage(host, context, settings({ my_mouse_event: 'MOUSE_RIGHT_CLICK' }));
        await session.barrier();
        assert.deepEqual(await inputOf(session, press, 2), ['right down', 'right up'], 'before');
        await session.reloadPlugin({ update: row.update });
        await session.barrier();
        assert.deepEqual(await inputOf(session, press, 2), ['right down', 'right up'], `after the ${row.update ? 'update' : 'reload'}`);
      } finally {
        await stop();
      }
    });
  }
});

describe(`${build.name} build in OpenDeck`, { skip }, () => {
  let session;
  let stop;
  before(async () => {
    ({ session, stop } = await startOpenDeck(PICK_PROFILE));
  });
  after(async () => {
    await stop?.();
  });

  for (const [index, row] of PICK_ENDS.entries()) {
    it(`a pick whose countdown ${row.name} leaves the key its user's title`, async () => {
      const { host } = session;
      const context = pickKey(index);
      const title = row.rename ?? USER_TITLE;
      if (row.rename) host.setUserTitle(context, row.rename);
      host.propertyInspectorDidAppear(context);
      const asked = host.sendToPlugin(context, { pick: 'position' });
      await host.waitForMessages('setTitle', { context, after: asked, where: (message) => message.payload?.title === COUNTDOWN[0] });
      row.end(host, context);
      const [last] = await host.waitForMessages('setTitle', {
        context, after: asked, where: (message) => !COUNTDOWN.includes(message.payload?.title), timeoutMs: 6000,
      });
      assert.deepEqual(last.json.payload, { target: 0, title }, 'the setTitle that ends the countdown');
      assert.equal(host.shownTitle(context), title);
      host.propertyInspectorDidDisappear(context);
    });
  }

  it('a drag lock held when a reload kills the plugin is let go of', async (t) => {
    const { host, recorder } = session;
    const start = recorder.mark();
    try {
      host.willAppear('lock', { settings: settings({ my_mouse_event: 'MOUSE_LEFT_TOGGLE' }), coordinates: { column: 0, row: 2 } });
      host.keyDown('lock');
      host.keyUp('lock');
      await recorder.waitForEvents(start, (events) => events.length >= 1, { filter: isButtonOrWheel, what: 'the lock\'s left down' });
      await session.barrier();
      const killed = recorder.mark();
      const killedAt = host.origin + host.now();
      await session.reloadPlugin();
      const [release] = await recorder.waitForEvents(killed, (events) => events.length >= 1, { filter: isButtonOrWheel, what: 'the left button released' });
      report(t, `left up ${(recorder.hostTimeOf(release) - killedAt).toFixed(1)} ms after the SIGKILL`);
      await recorder.settle(COMMAND_QUIET_MS);
      assert.deepEqual(recorder.since(killed, isButtonOrWheel).map(inputText), ['left up']);
    } finally {
      await releaseLeftDown(session, recorder.since(start));
    }
  });

  // Image files of a key: one whose setImage fits in a frame is sent whole,
  // a larger one is refused. Last: where a frame over the limit goes out,
  // OpenDeck ends the connection and does not start the plugin again.
  const IMAGES = [
    { mib: 11, sent: true },
    { mib: 13, sent: false },
  ];
  for (const [index, row] of IMAGES.entries()) {
    it(`an image file of ${row.mib} MiB for a key is ${row.sent ? 'sent' : 'refused'}, the connection stays open and the key clicks after it`, async () => {
      const { host } = session;
      const context = `pictured-${index}`;
      const file = path.join(session.scratch, `${row.mib}.png`);
      fs.writeFileSync(file, Buffer.alloc(row.mib * 1024 * 1024, 0x5a));
      host.willAppear(context, { settings: settings({ my_mouse_event: 'MOUSE_LEFT_CLICK' }), coordinates: { column: index, row: 2 } });
      const ended = new Promise((resolve) => host.pluginSocket.once('close', () => resolve('the connection ended')));
      const asked = host.sendToPlugin(context, { 'background-image': session.pluginPath(file) });
      const outcome = await Promise.race([ended, session.barrier().then(() => 'handled', (error) => error.message)]);
      assert.deepEqual(host.oversized, [], 'frames over the limit');
      assert.equal(outcome, 'handled');
      const images = host.images.filter((image) => image.context === context && image.time >= asked);
      assert.deepEqual(images.map((image) => image.bytes.length), row.sent ? [fs.statSync(file).size] : []);
      const press = () => {
        host.keyDown(context);
        host.keyUp(context);
      };
      assert.deepEqual(await inputOf(session, press, 2), ['left down', 'left up']);
    });
  }
});
