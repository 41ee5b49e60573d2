// OpenDeck 2.14, the Linux host, as a plugin meets it where it differs
// from the Stream Deck host: what it queues for a plugin that is not
// connected and replays at every registration, the second willAppear when
// the window selects the profile, a titleParametersDidChange after every
// willAppear, the manifest's title for a setTitle without one, the shapes
// of "-info" and of the payloads, the frame limit of its WebSocket library,
// a plugin reloaded or updated by SIGKILL and a new process, profile
// switches, and a log file per plugin instead of a pipe.
import fs from 'node:fs';
import path from 'node:path';
import { StreamDeckHost, ACTION, DIAL_ACTION, DEVICE, isOpen } from './host.js';
import { watchFrameSizes } from './frame-limit.js';
import { delay } from './wait.js';

// What "-info" names as the application's version.
export const OPENDECK_VERSION = '7.1.0';
// The languages it reports; any other becomes English.
export const OPENDECK_LANGUAGES = ['en', 'es', 'zh_CN', 'fr', 'de', 'ja', 'ko'];
// Its WebSocket library ends the connection at a larger frame or message.
export const MAX_FRAME_BYTES = 16 * 1024 * 1024;
export const MAX_MESSAGE_BYTES = 64 * 1024 * 1024;
// Inside a multi-action each key gets keyDown, and keyUp this much later.
export const MULTI_ACTION_KEY_UP_MS = 100;

// Decks a test can place instances on. Touches of the strip reach plugins
// from the Stream Deck + alone. (The plugin reads no device type; these are
// what the simulator reports.)
export const OPENDECK_DEVICES = {
  plus: { id: DEVICE, name: 'Stream Deck +', type: 7, size: { columns: 4, rows: 2 }, touchStrip: true },
  plusXl: { id: 'A1B2C3D4E5F60718293A4B5C6D7E8F90', name: 'Stream Deck + XL', type: 13, size: { columns: 9, rows: 4 }, touchStrip: false },
};

const TITLE_PARAMETERS = {
  fontFamily: '', fontSize: 16, fontStyle: '', fontUnderline: false, showTitle: true, titleAlignment: 'bottom', titleColor: '#ffffff',
};

export function openDeckLanguage(language) {
  return OPENDECK_LANGUAGES.includes(language) ? language : 'en';
}

// Objects with their members in name order, at every depth, as OpenDeck
// hands settings on.
export function sortedMembers(value) {
  if (Array.isArray(value)) return value.map(sortedMembers);
  if (value === null || typeof value !== 'object') return value;
  return Object.fromEntries(Object.keys(value).sort().map((name) => [name, sortedMembers(value[name])]));
}

// The title of an action's first state in the manifest of the plugin
// folder: what OpenDeck shows for a setTitle without a title.
function manifestTitles(folder) {
  try {
    const manifest = JSON.parse(fs.readFileSync(path.join(folder, 'manifest.json'), 'utf8'));
    return new Map(manifest.Actions.map((action) => [action.UUID, action.States?.[0]?.Title ?? '']));
  } catch {
    return new Map();
  }
}

export class OpenDeckHost extends StreamDeckHost {
  // `profile`: the instances shown when OpenDeck starts, as willAppear
  // takes them ({context, settings, coordinates, title, multiAction,
  // device, dial}); their willAppear events wait for the plugin on the
  // queue, but a multi-action's keys', which come only from the window's
  // pass. `devices`: the decks of "-info", instances on the first unless
  // they name another. `pluginFolder`: the plugin's folder, whose name is
  // its UUID and whose manifest holds the actions' titles.
  constructor({ profile = [], devices = [OPENDECK_DEVICES.plus, OPENDECK_DEVICES.plusXl], pluginFolder, ...options } = {}) {
    super({ ...options, device: devices[0].id });
    this.devices = devices;
    // Every message sent while no plugin was connected, in order; never emptied.
    this.queue = [];
    // The contexts on the profile shown.
    this.shown = new Set();
    // Input the host did not pass on: {time, event, context, why}.
    this.dropped = [];
    // Frames that ended the connection: {time, frameBytes, messageBytes}.
    this.oversized = [];
    // Per instance, the title set by the user or the plugin; without one
    // it shows the manifest's.
    this.titles = new Map();
    this.manifestTitles = new Map();
    this.nextStartIsUpdate = false;
    if (pluginFolder) this.#readPluginFolder(pluginFolder);
    for (const entry of profile) {
      this.#place(entry.context, entry);
      if (entry.multiAction === undefined) this.#appear(entry.context);
    }
    this.on('registered', () => this.#registered());
    this.on('plugin-message', ({ json }) => this.#fromPluginMessage(json));
    // The settings a page stored reach the plugin.
    this.on('settings', ({ context }) => this.didReceiveSettings(context, this.keys.get(context).settings));
  }

  async listen() {
    const port = await super.listen();
    this.server.on('connection', (socket, request) => watchFrameSizes(request.socket, {
      maxFrameBytes: MAX_FRAME_BYTES,
      maxMessageBytes: MAX_MESSAGE_BYTES,
      tooLarge: (sizes) => {
        this.oversized.push({ time: this.now(), ...sizes });
        socket.terminate();
      },
    }));
    return port;
  }

  infoText() {
    return JSON.stringify({
      application: { language: openDeckLanguage(this.language), platform: 'linux', version: OPENDECK_VERSION },
      devicePixelRatio: 0,
      devices: this.devices.map(({ id, name, size, type }) => ({ id, name, size, type })),
      plugin: { uuid: this.pluginUuid, version: '1.0.0.0' },
    });
  }

  // The plugin folder's name is the plugin's UUID; standard output and
  // error go to <HOME>/.local/share/opendeck/logs/plugins/<uuid>.log,
  // emptied at every start. `env.HOME` is the user's home.
  launch({ exe, wine = false, emulator = [], cwd = path.dirname(exe), env = process.env }) {
    if (!env.HOME) throw new Error('OpenDeck keeps plugin logs under HOME: give the plugin one');
    this.launchOptions = { exe, wine, emulator, cwd, env };
    this.#readPluginFolder(cwd);
    this.logFile = path.join(env.HOME, '.local', 'share', 'opendeck', 'logs', 'plugins', `${this.pluginUuid}.log`);
    fs.mkdirSync(path.dirname(this.logFile), { recursive: true });
    return super.launch({ exe, wine, emulator, cwd, env, stdout: { file: this.logFile } });
  }

  #readPluginFolder(folder) {
    this.pluginUuid = path.basename(folder);
    this.manifestTitles = manifestTitles(folder);
  }

  // A reload, or with `update` an update ("install from file"): SIGKILL,
  // then a new process. Resolves once it has registered and been sent the
  // queue and the window's pass.
  async reloadPlugin({ update = false, exitTimeoutMs = 5000, registrationTimeoutMs = 15000 } = {}) {
    this.plugin.child.kill('SIGKILL');
    await this.plugin.waitForExit(exitTimeoutMs);
    this.pluginSocket?.terminate();
    this.registration = undefined;
    this.nextStartIsUpdate = update;
    this.launch(this.launchOptions);
    return this.waitForRegistration(registrationTimeoutMs);
  }

  // A new process may register once the last one's connection is gone.
  acceptsRegistration() {
    return !isOpen(this.pluginSocket);
  }

  // To a plugin that is not connected, the message waits on the queue.
  send(message) {
    if (isOpen(this.pluginSocket)) return super.send(message);
    this.queue.push(message);
    return this.now();
  }

  // The whole queue, then the window's pass over the profile: a second
  // willAppear of every instance with its settings as they are now (a
  // multi-action's keys none after an update).
  #registered() {
    for (const message of this.queue) super.send(message);
    const update = this.nextStartIsUpdate;
    this.nextStartIsUpdate = false;
    for (const context of this.shown) {
      if (!(update && this.keys.get(context).parent !== undefined)) this.#appear(context);
    }
  }

  globalSettingsMessage(context, settings) {
    return { event: 'didReceiveGlobalSettings', payload: { settings } };
  }

  keyEvent(event, context, payload = {}) {
    const instance = this.keys.get(context);
    return this.send({ event, action: instance?.action ?? this.action, context, device: instance?.device ?? this.device, payload });
  }

  // Records an instance; what `options` leaves out stays as it was.
  #place(context, { settings, coordinates, title, multiAction, device, dial } = {}) {
    const instance = this.keys.get(context) ?? { settings: {}, coordinates: { column: 0, row: 0 }, state: 0, device: this.device, action: ACTION, controller: 'Keypad' };
    if (settings !== undefined) instance.settings = settings;
    if (coordinates !== undefined) instance.coordinates = coordinates;
    if (title !== undefined) this.titles.set(context, title);
    if (device !== undefined) instance.device = device;
    if (multiAction !== undefined) instance.parent = multiAction;
    if (dial !== undefined) {
      instance.action = dial ? DIAL_ACTION : ACTION;
      instance.controller = dial ? 'Encoder' : 'Keypad';
    }
    this.keys.set(context, instance);
    this.shown.add(context);
    return instance;
  }

  #payload(context, extra = {}) {
    const { settings, coordinates, controller, state, parent } = this.keys.get(context);
    return { settings: sortedMembers(settings), coordinates, controller, state, isInMultiAction: parent !== undefined, ...extra };
  }

  #appear(context) {
    const time = this.keyEvent('willAppear', context, this.#payload(context));
    this.#titleParametersDidChange(context);
    return time;
  }

  #titleParametersDidChange(context) {
    const { settings, coordinates, controller, state } = this.#payload(context);
    return this.keyEvent('titleParametersDidChange', context, {
      title: this.shownTitle(context), titleParameters: TITLE_PARAMETERS, settings, coordinates, state, controller,
    });
  }

  // The title the key shows: the user's or the plugin's last, or the
  // manifest's.
  shownTitle(context) {
    return this.titles.get(context) ?? this.manifestTitles.get(this.keys.get(context)?.action) ?? '';
  }

  // Shows an instance (`multiAction`: the context of the multi-action it
  // belongs to; `dial`: a dial action; `title`: the user's title).
  willAppear(context, options = {}) {
    this.#place(context, options);
    return this.#appear(context);
  }

  dialAppear(context, options = {}) {
    return this.willAppear(context, { ...options, dial: true });
  }

  willDisappear(context) {
    this.shown.delete(context);
    return this.keyEvent('willDisappear', context, this.#payload(context));
  }

  // Every instance of the profile disappears, then those of `profile` (as
  // willAppear takes them) appear. The simulator's own keys stay on every
  // profile.
  switchProfile(profile) {
    const own = [...this.shown].filter((context) => this.unsavedContexts.has(context));
    for (const context of [...this.shown]) this.willDisappear(context);
    for (const context of own) this.willAppear(context);
    for (const entry of profile) this.willAppear(entry.context, entry);
  }

  // The user gives the key a title in OpenDeck.
  setUserTitle(context, title) {
    this.titles.set(context, title);
    return this.#titleParametersDidChange(context);
  }

  didReceiveSettings(context, settings) {
    this.keys.get(context).settings = settings;
    return this.keyEvent('didReceiveSettings', context, this.#payload(context));
  }

  // Input of an instance: none from one the profile does not show (a key
  // released after a profile switch), nor touches from a deck without a
  // touch strip that reaches plugins.
  #input(event, context, extra = {}) {
    const instance = this.keys.get(context);
    let why;
    if (!this.shown.has(context)) why = 'not on the profile shown';
    else if (event === 'touchTap' && !this.devices.find((device) => device.id === instance.device)?.touchStrip) why = 'a deck whose strip does not reach plugins';
    if (why) {
      this.dropped.push({ time: this.now(), event, context, why });
      return undefined;
    }
    return this.keyEvent(event, context, this.#payload(context, extra));
  }

  keyDown(context) {
    return this.#input('keyDown', context);
  }

  keyUp(context) {
    return this.#input('keyUp', context);
  }

  // Turns always say the dial was not pushed.
  dialRotate(context, ticks) {
    return this.#input('dialRotate', context, { ticks, pressed: false });
  }

  dialDown(context) {
    return this.#input('dialDown', context);
  }

  dialUp(context) {
    return this.#input('dialUp', context);
  }

  touchTap(context, { hold = false, tapPos = [100, 50] } = {}) {
    return this.#input('touchTap', context, { tapPos, hold });
  }

  // A press of a multi-action: each of its keys, in order, gets keyDown and
  // keyUp 100 ms later.
  async pressMultiAction(multiAction) {
    for (const [context, instance] of this.keys) {
      if (instance.parent !== multiAction) continue;
      this.keyDown(context);
      await delay(MULTI_ACTION_KEY_UP_MS);
      this.keyUp(context);
    }
  }

  #fromPluginMessage(message) {
    const instance = this.keys.get(message?.context);
    if (!instance) return;
    if (message.event === 'setTitle') {
      // Without a title, the manifest's: the user's title is gone.
      const title = message.payload?.title;
      if (typeof title === 'string') this.titles.set(message.context, title);
      else this.titles.delete(message.context);
    } else if (message.event === 'getSettings') {
      this.keyEvent('didReceiveSettings', message.context, this.#payload(message.context));
    }
  }
}
