// One plugin under test with everything around it: the X display, Wine
// when the build is the Windows one, the input recorder and the host.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { ensureDisplay, getCursor, setCursor } from './display.js';
import { ensureWinePrefix, stopWine, wineEnv } from './wine.js';
import { InputRecorder } from './recorder.js';
import { StreamDeckHost } from './host.js';
import { OpenDeckHost } from './opendeck.js';
import { GlobalSettingsStore } from './global-settings.js';
import { solidPng } from './png.js';
import { delay } from './wait.js';

// Every pass of a key command ends with a wait of this length, so a
// command that is still running shows input again within it.
const PASS_WAIT_MS = 200;
// Input that stays quiet for this long shows that no command making input
// is under way: a pass wait plus a margin for late wake-ups and for the
// recorder's pipe.
export const COMMAND_QUIET_MS = PASS_WAIT_MS + 150;

// The hosts a session can play, by the name `host` gives.
export const HOST_KINDS = ['streamdeck', 'opendeck'];

export class Session {
  // `globalSettingsFile`: where the hosts keep the plugin's global settings,
  // read at the start when it exists; without it they live as long as the
  // session, across restartPlugin. `holdGlobalSettings` as for
  // StreamDeckHost, for the first host. `host`: 'streamdeck' or 'opendeck'
  // (OpenDeckHost, the plugin with a home folder of its own in the
  // scratch folder, and `profile` the instances shown at OpenDeck's start).
  static async start({ plugin, wine = false, emulator = [], recorder, cwd, language = 'en', outDir, log = () => {}, registrationTimeoutMs, stdout, env: extraEnv = {}, globalSettingsFile, holdGlobalSettings, host = 'streamdeck', profile } = {}) {
    if (!HOST_KINDS.includes(host)) throw new Error(`no host ${JSON.stringify(host)}: one of ${HOST_KINDS.join(', ')}`);
    if (profile && host !== 'opendeck') throw new Error('a start-up profile is OpenDeck\'s');
    const session = new Session();
    session.hostKind = host;
    session.globalSettings = new GlobalSettingsStore({ file: globalSettingsFile });
    session.log = log;
    session.wine = wine;
    session.scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'deckmouse-host-sim-'));
    try {
      session.x = await ensureDisplay();
      session.display = session.x.display;
      let env = { ...process.env, DISPLAY: session.display, ...extraEnv };
      if (host === 'opendeck') {
        env.HOME = path.join(session.scratch, 'home');
        fs.mkdirSync(env.HOME);
      }
      if (wine) {
        env = wineEnv(env);
        await ensureWinePrefix(env, { log });
      }
      session.env = env;
      if (recorder) {
        session.recorder = await InputRecorder.start({ recorder, wine: wine && recorder !== 'xinput', env });
      }
      session.launchOptions = { plugin, emulator, cwd, language, outDir, registrationTimeoutMs, profile };
      await session.#launch({ stdout, holdGlobalSettings });
    } catch (error) {
      await session.stop();
      throw error;
    }
    return session;
  }

  // Ends the plugin and its host and starts a new pair on the same display,
  // Wine prefix and recorder, which are slow to start; `stdout` as in
  // StreamDeckHost.launch, `holdGlobalSettings` as for StreamDeckHost.
  async restartPlugin({ stdout, holdGlobalSettings } = {}) {
    await this.host?.stop();
    await this.#launch({ stdout, holdGlobalSettings });
  }

  // OpenDeck's reload of the plugin, or with `update` its update: SIGKILL
  // and a new process (OpenDeckHost.reloadPlugin).
  async reloadPlugin({ update = false } = {}) {
    if (this.hostKind !== 'opendeck') throw new Error('reloads are OpenDeck\'s: start the session with host \'opendeck\'');
    await this.host.reloadPlugin({ update, registrationTimeoutMs: this.#registrationTimeoutMs() });
  }

  async #launch({ stdout, holdGlobalSettings }) {
    const { plugin, emulator, cwd, language, outDir, profile } = this.launchOptions;
    const folder = cwd ?? path.dirname(plugin);
    const options = { outDir: outDir ?? path.join(this.scratch, 'images'), language, globalSettings: this.globalSettings, holdGlobalSettings };
    this.host = this.hostKind === 'opendeck'
      ? new OpenDeckHost({ ...options, profile, pluginFolder: folder })
      : new StreamDeckHost(options);
    await this.host.listen();
    this.host.launch({ exe: plugin, wine: this.wine, emulator, cwd: folder, env: this.env, stdout });
    await this.host.waitForRegistration(this.#registrationTimeoutMs());
  }

  // A Windows build's first start in a prefix loads Wine's libraries.
  #registrationTimeoutMs() {
    const { emulator, registrationTimeoutMs } = this.launchOptions;
    return registrationTimeoutMs ?? (this.wine ? 90000 : emulator.length ? 30000 : 15000);
  }

  // A file path as the plugin should name it: under Wine, the Unix root is
  // drive Z:.
  pluginPath(file) {
    const absolute = path.resolve(file);
    return this.wine ? `Z:${absolute.replace(/\//g, '\\')}` : absolute;
  }

  cursor() {
    return getCursor(this.display);
  }

  setCursor(x, y) {
    return setCursor(this.display, x, y);
  }

  // Returns once the plugin's connection has handled every message sent
  // before: a sendToPlugin that names an image file is answered with
  // setImage after the messages in front of it and the images they asked
  // for. Key commands run apart from the connection, so a command may still
  // be running: see settle().
  async barrier(timeoutMs = 10000) {
    const host = this.host;
    if (!this.barrierImage) {
      this.barrierImage = path.join(this.scratch, 'barrier.png');
      fs.writeFileSync(this.barrierImage, solidPng(2, 2, [0, 0, 0]));
    }
    const context = this.#barrierContext();
    const count = host.images.filter((image) => image.context === context).length + 1;
    host.sendToPlugin(context, { 'background-image': this.pluginPath(this.barrierImage) });
    const images = await host.waitForImage({ context, count, timeoutMs });
    return images[images.length - 1].time;
  }

  // The key that the barriers use, shown to the plugin on first use.
  #barrierContext() {
    const context = 'host-sim-barrier';
    if (!this.host.unsavedContexts.has(context)) {
      this.host.unsavedContexts.add(context);
      this.host.willAppear(context, { settings: {} });
    }
    return context;
  }

  // Returns once the plugin has printed what the messages sent so far made
  // it print: it is asked for a file that does not exist, and its lines come
  // out in order. Returns the line it printed for that, which callers leave
  // out of what they look at.
  async outputBarrier(timeoutMs = 10000) {
    this.outputBarriers = (this.outputBarriers ?? 0) + 1;
    const missing = this.pluginPath(path.join(this.scratch, `host-sim-barrier-${this.outputBarriers}.png`));
    this.host.sendToPlugin(this.#barrierContext(), { 'background-image': missing });
    const line = `Unable to open file ${missing}`;
    await this.host.waitForStdout(line, timeoutMs);
    return line;
  }

  // Returns once the messages sent so far are handled and the input has
  // been quiet for longer than a pass wait (or, without a recorder, once a
  // pass wait has gone by): a key command that is still running would have
  // shown more input by then. A command whose passes make no input and
  // whose single action comes only after several passes is waited for by
  // that action instead (recorder.waitForEvents, or the cursor).
  async settle({ quietMs = COMMAND_QUIET_MS, timeoutMs = 10000 } = {}) {
    await this.barrier(timeoutMs);
    if (this.recorder) await this.recorder.waitForQuiet(quietMs, { timeoutMs });
    else await delay(quietMs);
  }

  async stop() {
    await this.host?.stop().catch(() => {});
    await this.recorder?.stop().catch(() => {});
    if (this.wine && this.env) await stopWine(this.env);
    await this.x?.stop();
    fs.rmSync(this.scratch, { recursive: true, force: true });
  }
}
