// Every input path's libraries are loaded only where it is chosen: the
// plugin registers with none of them, and an X11 session then maps X11's
// alone, not the Wayland client library, libxkbcommon (loaded at the wlroots
// path's first modifier key) or sd-bus. Seen from outside, in what the
// running process has mapped.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { waitFor } from '../lib/index.js';
import { buildUnderTest, sessionForSuite, settings } from './support/e2e.js';

const build = buildUnderTest();

const LOADED_ONLY_WHEN_CHOSEN = [/libwayland-client\.so/, /libxkbcommon\.so/, /libsystemd\.so/];
const X11_LIBRARIES = [/libX11\.so/, /libXtst\.so/, /libXrandr\.so/, /libxcb\.so/];

function matching(libraries, patterns) {
  return libraries.filter((file) => patterns.some((pattern) => pattern.test(file)));
}

function mappedLibraries(pid) {
  const lines = fs.readFileSync(`/proc/${pid}/maps`, 'utf8').split('\n');
  return [...new Set(lines.map((line) => line.split(/\s+/)[5]).filter((file) => file && file.includes('.so')))];
}

describe(`${build.name} build: the libraries of an X11 session`, { skip: build.skip || (build.wine && 'a Windows build has no Linux libraries') }, () => {
  const suite = sessionForSuite(build, () => ({ env: { WAYLAND_DISPLAY: '' } }));

  it('no X library is mapped before the input path is chosen, and neither the Wayland client library, libxkbcommon nor sd-bus after', async () => {
    const { session } = suite;
    const { host } = session;
    const pid = host.plugin.child.pid;
    const before = mappedLibraries(pid);
    // The first key makes the plugin choose its input path; the placement
    // shows that it has.
    host.willAppear('place', { settings: settings({ my_mouse_event: 'MOUSE_CURSOR_POS', my_offset_x: '321', my_offset_y: '123' }) });
    host.keyDown('place');
    host.keyUp('place');
    await waitFor(async () => {
      const at = await session.cursor();
      return at.x === 321 && at.y === 123;
    }, { timeoutMs: 5000, what: 'the placement' });
    const chosen = mappedLibraries(pid);
    assert.deepEqual(matching(before, [...LOADED_ONLY_WHEN_CHOSEN, ...X11_LIBRARIES]), [], 'mapped at registration');
    assert.deepEqual(matching(chosen, LOADED_ONLY_WHEN_CHOSEN), [], 'mapped with X11 chosen');
    for (const pattern of [/libX11\.so/, /libXtst\.so/, /libXrandr\.so/]) {
      assert.ok(chosen.some((file) => pattern.test(file)), `${pattern} is not mapped: ${JSON.stringify(chosen)}`);
    }
  });
});
