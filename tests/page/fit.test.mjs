// Every text of both settings pages fits the host's 350 px panel in every
// language: each command's page, its help opened, its errors and what the
// plugin reports shown, every option of every drop-down as it shows closed.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { pluginDir } from './lib/bundle.mjs';
import { startFakeHost } from './lib/fake-host.mjs';
import { launchBrowser, openSettingsPage, ACTION_UUID, DIAL_ACTION_UUID } from './lib/browser.mjs';
import { LANGUAGES, logic as L, dialLogic as D } from './lib/page-source.mjs';

const PANEL_WIDTH = 350;

let host;
let browser;

before(async () => {
  host = await startFakeHost({ root: path.dirname(pluginDir()) });
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (host) await host.close();
});

// Runs in the page: each visible text that is cut, broken inside a word or
// wider than the panel, as "where: text (what)".
function fitProblems(panelWidth) {
  const problems = [];
  const visible = (el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden';
  const name = (el) => el.id || (el.closest('[id]') ? el.closest('[id]').id : el.tagName);
  // Breaks are fine at spaces, after hyphens and soft hyphens, and between
  // the characters of scripts that break anywhere.
  const breakAnywhere = /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}\p{Script=Hangul}\u3000-\u303f\uff00-\uffef]/u;
  const wordChar = /[\p{L}\p{N}]/u;
  const range = document.createRange();

  const walker = document.createTreeWalker(document.getElementById('form'), NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const el = node.parentElement;
    const text = node.textContent;
    if (!text.trim() || !visible(el) || el.closest('option, optgroup, textarea, dt, #image-name')) continue;
    let lastTop = null;
    let last = 0;
    for (let i = 0; i < text.length; i++) {
      range.setStart(node, i);
      range.setEnd(node, i + 1);
      const rect = range.getClientRects()[0];
      if (!rect || rect.width === 0) continue;
      if (rect.right > panelWidth + 0.5) {
        problems.push(`${name(el)}: "${text.trim()}" (past the panel's edge)`);
        break;
      }
      if (lastTop !== null && rect.top > lastTop + 2) {
        // A soft hyphen, drawn as a hyphen at the line's end, measures where it likes.
        const around = text.slice(Math.max(0, last - 1), i + 1);
        const before = text[last];
        const after = text[i];
        if (!/[\s\u00ad\u200b-]/.test(around) && wordChar.test(before) && wordChar.test(after)
            && !breakAnywhere.test(before) && !breakAnywhere.test(after)) {
          problems.push(`${name(el)}: "${text.trim()}" (broken inside a word at "${text.slice(0, i).slice(-8)}|")`);
          break;
        }
      }
      lastTop = rect.top;
      last = i;
    }
  }
  // Boxes that clip what they hold.
  for (const el of document.querySelectorAll('#form .caption, #form .control, #form p, #form label, #form button')) {
    if (visible(el) && el.scrollWidth > el.clientWidth + 1 && el.id !== 'image-chosen') {
      problems.push(`${name(el)}: "${el.textContent.trim()}" (wider than its box)`);
    }
  }
  // A closed drop-down shows its chosen option: each must fit beside the arrow.
  const canvas = document.createElement('canvas').getContext('2d');
  for (const select of document.querySelectorAll('#form select')) {
    if (!visible(select)) continue;
    const style = getComputedStyle(select);
    canvas.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    const arrow = 20;
    const room = select.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - arrow;
    for (const option of select.options) {
      const width = canvas.measureText(option.textContent).width;
      if (width > room) problems.push(`${select.id}: "${option.textContent}" (cut in the closed drop-down, ${Math.ceil(width)} > ${Math.floor(room)} px)`);
    }
  }
  if (document.documentElement.scrollWidth > panelWidth) problems.push(`page: ${document.documentElement.scrollWidth} px wide`);
  return problems;
}

// Opens every help and the step words, and types what each number field refuses.
async function showEverything(page) {
  await page.evaluate(() => {
    for (const button of document.querySelectorAll('.info')) {
      if (button.getAttribute('aria-expanded') !== 'true' && !button.hidden) button.click();
    }
    for (const details of document.querySelectorAll('details')) details.open = true;
    for (const input of document.querySelectorAll('.row:not([hidden]) input[type="text"]')) {
      input.value = 'x';
      input.dispatchEvent(new Event('input'));
    }
  });
}

async function tellPage(page, payload) {
  host.sendToPages({ event: 'sendToPropertyInspector', action: ACTION_UUID, context: 'FIT', payload });
}

test('every command\'s page fits the panel in every language', async () => {
  const problems = new Set();
  for (const language of LANGUAGES) {
    const page = await openSettingsPage(browser.context, host, { uuid: 'FIT', language, platform: 'mac' });
    await page.setViewportSize({ width: PANEL_WIDTH, height: 800 });
    await page.evaluate(() => document.fonts.ready);
    // What the plugin and the host report, with their longest texts.
    host.sendToPages({ event: 'didReceiveGlobalSettings', payload: { settings: { slots: { 1: { x: -32000, y: 32000 } } } } });
    await tellPage(page, {
      monitors: [{ number: 1, x: 0, y: 0, width: 3840, height: 2160, primary: true },
        { number: 2, x: -2560, y: -1440, width: 2560, height: 1440 }],
      pointer: { x: -2000, y: -1000, monitor: 0 },
      stepsCheck: { steps: 64, waitMs: 60000, problems: Object.keys(L.STEP_PROBLEMS).map((problem, i) => ({ line: 60 + i, text: 'hwheel -1200 x', problem })) },
    });
    for (const command of L.COMMANDS) {
      await page.selectOption('#command', command.name);
      if (L.picksPosition(command.name)) {
        await page.click('#pick');
        await tellPage(page, { countdown: 3 });
      }
      await page.waitForFunction((n) => document.getElementById('command').value === n, command.name);
      await showEverything(page);
      // A drop-down's options are the same on every command: each problem once.
      for (const p of await page.evaluate(fitProblems, PANEL_WIDTH)) {
        problems.add(/^(command|slot|monitor|button|icon):/.test(p) ? `${language} ${p}` : `${language} ${command.name} ${p}`);
      }
      if (L.picksPosition(command.name)) await page.click('#pick');
    }
    assert.deepEqual(page.pageErrors.map(String), [], `${language}: the page threw`);
    await page.close();
    host.drain();
  }
  assert.deepEqual([...problems], []);
});

test('the dial\'s page fits the panel in every language, on every axis', async () => {
  const problems = [];
  for (const language of LANGUAGES) {
    const page = await openSettingsPage(browser.context, host, {
      uuid: 'FIT-DIAL', language, file: 'dial.html', action: DIAL_ACTION_UUID,
    });
    await page.setViewportSize({ width: PANEL_WIDTH, height: 800 });
    await page.evaluate(() => document.fonts.ready);
    for (const axis of D.AXES) {
      await page.selectOption('#rotate', axis.value);
      await showEverything(page);
      for (const p of await page.evaluate(fitProblems, PANEL_WIDTH)) problems.push(`${language} dial ${axis.value} ${p}`);
    }
    await page.close();
    host.drain();
  }
  assert.deepEqual(problems, []);
});
