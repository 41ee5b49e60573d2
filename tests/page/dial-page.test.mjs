// The dial's settings page: its rules in Node, then the page in headless
// Chromium against a host on 127.0.0.1, with the exact messages it sends.
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { pluginDir } from './lib/bundle.mjs';
import { startFakeHost } from './lib/fake-host.mjs';
import { launchBrowser, openSettingsPage, DIAL_ACTION_UUID, REGISTER_EVENT } from './lib/browser.mjs';
import { dialLogic as D, logic as L } from './lib/page-source.mjs';

const UUID = 'PI-DIAL-1';
const DEFAULTS = { dial_rotate: 'WHEEL', dial_step: '120', dial_accel: '0', dial_press: 'LEFT_HOLD', dial_touch: 'SWAP' };
const DIAL = { dial_rotate: 'HWHEEL', dial_step: '60', dial_accel: '40', dial_press: 'SWAP', dial_touch: 'RIGHT_CLICK' };

test('stored settings are normalised as the plugin would read them', () => {
  const cases = [
    [{}, DEFAULTS],
    [DIAL, DIAL],
    [{ dial_rotate: 'MOVE_Y' }, { ...DEFAULTS, dial_rotate: 'MOVE_Y', dial_step: '10' }],
    [{ dial_rotate: 'SIDEWAYS', dial_step: '0', dial_accel: '101' }, DEFAULTS],
    [{ dial_rotate: 'MOVE_X', dial_step: '501' }, { ...DEFAULTS, dial_rotate: 'MOVE_X', dial_step: '10' }],
    [{ dial_step: '-1200', dial_accel: '100' }, { ...DEFAULTS, dial_step: '-1200', dial_accel: '100' }],
    [{ dial_step: 120, dial_press: 'HOLD', dial_touch: 'LEFT_HOLD' }, DEFAULTS],
  ];
  for (const [stored, expected] of cases) assert.deepEqual(D.normalize(stored), expected, JSON.stringify(stored));
});

test('a new axis keeps the step within its kind and starts over across kinds', () => {
  assert.equal(D.withAxis({ ...DEFAULTS, dial_step: '60' }, 'HWHEEL').dial_step, '60');
  assert.equal(D.withAxis({ ...DEFAULTS, dial_step: '60' }, 'MOVE_X').dial_step, '10');
  assert.equal(D.withAxis({ ...DEFAULTS, dial_rotate: 'MOVE_X', dial_step: '3' }, 'WHEEL').dial_step, '120');
});

test('the strip shows notches for the wheels and pixels for moves, with the language\'s decimal mark', () => {
  const cases = [['WHEEL', '120', '1', '1'], ['HWHEEL', '60', '0.5', '0,5'], ['WHEEL', '40', '0.33', '0,33'],
    ['WHEEL', '-270', '-2.25', '-2,25'], ['MOVE_X', '-7', '-7', '-7']];
  for (const [rotate, step, shown, withComma] of cases) {
    const settings = { ...DEFAULTS, dial_rotate: rotate, dial_step: step };
    assert.equal(D.strip(settings).value.args[0], shown, `${rotate} ${step}`);
    assert.equal(D.strip(settings, ',').value.args[0], withComma, `${rotate} ${step} with a comma`);
  }
  assert.equal(D.strip({ ...DEFAULTS, dial_step: '-120' }, ',').value.text, D.STRIP.notch);
});

test('a wheel\'s step reads back from its notches and direction to the very units stored, in every language', () => {
  for (const language of ['en', 'de', 'fr', 'es', 'ja', 'zh-TW']) {
    for (const rotate of ['WHEEL', 'HWHEEL']) {
      for (let units = -10 * L.NOTCH; units <= 10 * L.NOTCH; units++) {
        if (units === 0) continue;
        const settings = D.normalize({ dial_rotate: rotate, dial_step: String(units) });
        assert.equal(settings.dial_step, String(units), 'a stored step is kept as it is');
        const shown = D.stepField(settings, language);
        assert.equal(D.parseStep(shown, D.clockwiseOf(settings), rotate), String(units), `${language} ${rotate} ${units}: ${shown}`);
      }
    }
  }
  const cases = [
    // typed, direction, axis, stored
    ['0,25', '-1', 'WHEEL', '-30'], ['0.25', '-1', 'HWHEEL', '-30'], ['1,5', '1', 'WHEEL', '180'], ['10', '1', 'WHEEL', '1200'],
    ['0', '1', 'WHEEL', null], ['10.01', '1', 'WHEEL', null], ['-1', '1', 'WHEEL', null], ['lots', '1', 'WHEEL', null],
    // Moves keep whole signed pixels; the direction is not theirs.
    ['-7', '1', 'MOVE_X', '-7'], ['7', '-1', 'MOVE_Y', '7'], ['1.5', '1', 'MOVE_X', null], ['0', '1', 'MOVE_X', null],
    ['501', '1', 'MOVE_X', null],
  ];
  for (const [typed, clockwise, rotate, stored] of cases) {
    assert.equal(D.parseStep(typed, clockwise, rotate), stored, `${typed} ${clockwise} ${rotate}`);
  }
  assert.deepEqual([D.stepField({ ...DEFAULTS, dial_step: '-30' }, 'de'), D.clockwiseOf({ ...DEFAULTS, dial_step: '-30' })], ['0,25', '-1']);
  assert.equal(D.stepField({ ...DEFAULTS, dial_rotate: 'MOVE_X', dial_step: '-7' }, 'de'), '-7');
});

// A positive step scrolls down, or right, on a clockwise turn (the plugin's
// rule): the choice shown for it must say so.
test('the clockwise choice names the way a positive or negative step scrolls', () => {
  const labels = (rotate) => D.AXES.find((a) => a.value === rotate).clockwise;
  assert.deepEqual(labels('WHEEL'), { 1: 'Down', '-1': 'Up' });
  assert.deepEqual(labels('HWHEEL'), { 1: 'Right', '-1': 'Left' });
});

let host;
let browser;
let page = null;

before(async () => {
  host = await startFakeHost({ root: path.dirname(pluginDir()) });
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (host) await host.close();
});

afterEach(async () => {
  if (page) {
    const errors = page.pageErrors;
    await page.close();
    page = null;
    assert.deepEqual(errors.map(String), [], 'the page threw');
  }
});

async function open(settings, { language = 'en' } = {}) {
  host.drain();
  page = await openSettingsPage(browser.context, host, { uuid: UUID, language, settings, file: 'dial.html', action: DIAL_ACTION_UUID });
  assert.deepEqual(await host.nextMessage(), { event: REGISTER_EVENT, uuid: UUID });
}

// One save: the whole settings to the host, and the same to the plugin.
async function expectSave(settings) {
  const stored = await host.nextMessage();
  assert.deepEqual(stored, { event: 'setSettings', context: UUID, payload: settings });
  assert.deepEqual(Object.keys(stored.payload), D.MEMBERS);
  assert.deepEqual(await host.nextMessage(), { event: 'sendToPlugin', action: DIAL_ACTION_UUID, context: UUID, payload: settings });
}

const strip = () => page.evaluate(() => ({
  title: document.getElementById('strip-title').textContent,
  value: document.getElementById('strip-value').textContent,
  indicator: document.getElementById('strip-indicator').style.width,
}));

test('a new dial registers, then stores a working set of settings', async () => {
  await open({});
  await expectSave(DEFAULTS);
  await host.expectQuiet();
  assert.deepEqual(await strip(), { title: 'Scroll', value: '1 notch', indicator: '0%' });
});

test('complete settings are shown as stored, with the strip they make, and not saved again', async () => {
  await open(DIAL);
  await host.expectQuiet();
  assert.equal(await page.inputValue('#rotate'), 'HWHEEL');
  assert.equal(await page.inputValue('#step'), '0.5');
  assert.equal(await page.inputValue('#clockwise'), '1');
  assert.equal(await page.textContent('#clockwise option:checked'), 'Right');
  assert.equal(await page.inputValue('#accel'), '40');
  assert.equal(await page.inputValue('#press'), 'SWAP');
  assert.equal(await page.inputValue('#touch'), 'RIGHT_CLICK');
  assert.equal(await page.textContent('#row-step .caption'), 'Step (notches)');
  assert.deepEqual(await strip(), { title: 'Scroll sideways', value: '0.5 notches', indicator: '40%' });
  const touches = await page.$$eval('#touch option', (os) => os.map((o) => o.value));
  assert.ok(!touches.includes('LEFT_HOLD'), 'a tap cannot hold a button');
});

test('every change is saved at once; a move axis gets its own step, unit and strip', async () => {
  await open(DIAL);
  await page.selectOption('#rotate', 'MOVE_Y');
  await expectSave({ ...DIAL, dial_rotate: 'MOVE_Y', dial_step: '10' });
  assert.equal(await page.textContent('#row-step .caption'), 'Step (px)');
  assert.equal(await page.inputValue('#step'), '10');
  assert.ok(await page.isHidden('#row-clockwise'), 'a move takes its direction from the sign');
  await page.fill('#accel', '75');
  await expectSave({ ...DIAL, dial_rotate: 'MOVE_Y', dial_step: '10', dial_accel: '75' });
  await page.selectOption('#press', 'LEFT_HOLD');
  await expectSave({ ...DIAL, dial_rotate: 'MOVE_Y', dial_step: '10', dial_accel: '75', dial_press: 'LEFT_HOLD' });
  assert.deepEqual(await strip(), { title: 'Move up/down', value: '10 px', indicator: '75%' });
  await host.expectQuiet();
});

test('a step or acceleration out of range is marked and not saved', async () => {
  await open(DEFAULTS);
  for (const [id, text] of [['step', '0'], ['step', '10.01'], ['step', '-1'], ['step', '120'], ['accel', '101'], ['accel', '-1']]) {
    await page.fill(`#${id}`, text);
    assert.equal(await page.getAttribute(`#${id}`, 'aria-invalid'), 'true', `${id} ${text}`);
    assert.ok(await page.isVisible(`#row-${id} .error`), `${id} ${text}`);
  }
  await host.expectQuiet();
  assert.equal(await page.textContent('#row-accel .error'), 'Enter a whole number from 0 to 100.');
  assert.equal(await page.textContent('#row-step .error'), 'Enter notches from 0.008 to 10.');
  await page.fill('#step', '.25');
  await expectSave({ ...DEFAULTS, dial_step: '30' });
  assert.equal(await page.getAttribute('#step', 'aria-invalid'), 'false');
  await page.selectOption('#clockwise', '-1');
  await expectSave({ ...DEFAULTS, dial_step: '-30' });
  assert.equal((await strip()).value, '-0.25 notches');
  await page.selectOption('#rotate', 'MOVE_X');
  await expectSave({ ...DEFAULTS, dial_rotate: 'MOVE_X', dial_step: '10' });
  await page.fill('#step', '1.5');
  assert.equal(await page.textContent('#row-step .error'), 'Enter a whole number from -500 to 500, other than 0.');
  await host.expectQuiet();
});

test('in German the captions, choices, notches and strip read in German', async () => {
  await open({ ...DEFAULTS, dial_step: '-30' }, { language: 'de' });
  await host.expectQuiet();
  assert.equal(await page.textContent('label[for="rotate"]'), 'Drehen');
  assert.equal(await page.textContent('#rotate option[value="HWHEEL"]'), 'Seitwärts scrollen');
  assert.equal(await page.textContent('#row-step .caption'), 'Schritt (Rasten)');
  assert.equal(await page.inputValue('#step'), '0,25');
  await page.waitForFunction(() => document.getElementById('strip-value').textContent === '-0,25 Rasten');
  assert.equal(await page.textContent('#clockwise option:checked'), 'Hoch');
  await page.fill('#step', '1,5');
  await expectSave({ ...DEFAULTS, dial_step: '-180' });
  assert.deepEqual(await strip(), { title: 'Scrollen', value: '-1,5 Rasten', indicator: '0%' });
  await page.fill('#step', '11');
  assert.equal(await page.textContent('#row-step .error'), 'Geben Sie Rasten von 0,008 bis 10 ein.');
});

test('settings the host sends later are shown without being saved back', async () => {
  await open(DEFAULTS);
  host.sendToPages({ event: 'didReceiveSettings', action: DIAL_ACTION_UUID, context: UUID, payload: { settings: DIAL } });
  await page.waitForFunction(() => document.getElementById('rotate').value === 'HWHEEL');
  assert.deepEqual(await strip(), { title: 'Scroll sideways', value: '0.5 notches', indicator: '40%' });
  await host.expectQuiet();
});
