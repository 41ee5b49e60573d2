// The dial's settings page: shows one dial's settings and saves every change.
(function () {
  'use strict';

  const L = window.DeckMouseLogic;
  const D = window.DeckMouseDialLogic;
  const P = window.DeckMousePage;
  const ACTION_UUID = 'org.deckmouse.dial';

  let send = null;
  let context = '';
  let language = 'en';
  let settings = D.normalize({});

  const $ = (id) => document.getElementById(id);


  function addOptions(select, choices) {
    for (const c of choices) {
      const opt = document.createElement('option');
      opt.value = c.value;
      P.setText(opt, c.label);
      select.appendChild(opt);
    }
  }

  // problem: { text, args } to show under the field, or null.
  function showError(id, problem) {
    const error = $('row-' + id).querySelector('.error');
    $(id).setAttribute('aria-invalid', problem ? 'true' : 'false');
    error.hidden = !problem;
    if (problem) P.setText(error, problem.text, problem.args);
  }

  // What the step field takes on the current axis, in its own unit.
  function stepProblem() {
    const wheel = D.AXES.find((a) => a.value === settings.dial_rotate).wheel;
    if (!wheel) {
      const limits = D.stepLimits(settings.dial_rotate);
      return { text: D.INVALID_STEP, args: { min: limits.min, max: limits.max } };
    }
    const [min, max] = [L.NOTCH_STEP.min, L.NOTCH_STEP.max].map((units) => L.notchesText(units, language));
    return { text: L.INVALID_NOTCHES, args: { min, max } };
  }

  function fillClockwise(choices) {
    $('clockwise').replaceChildren();
    addOptions($('clockwise'), Object.entries(choices).map(([value, label]) => ({ value, label })));
  }

  function renderStrip() {
    const shown = D.strip(settings, P.tr(D.STRIP.decimal));
    P.setText($('strip-title'), shown.title);
    P.setText($('strip-value'), shown.value.text, shown.value.args);
    $('strip-indicator').style.width = shown.indicator + '%';
  }

  function render() {
    const axis = D.AXES.find((a) => a.value === settings.dial_rotate);
    $('rotate').value = settings.dial_rotate;
    $('press').value = settings.dial_press;
    $('touch').value = settings.dial_touch;
    $('step').value = D.stepField(settings, language);
    $('accel').value = settings.dial_accel;
    $('row-clockwise').hidden = !axis.wheel;
    if (axis.wheel) {
      fillClockwise(axis.clockwise);
      $('clockwise').value = D.clockwiseOf(settings);
    }
    P.setText($('row-step').querySelector('.caption'), axis.wheel ? D.CAPTIONS.wheelStep : D.CAPTIONS.moveStep);
    P.setText($('row-step').querySelector('.field-help'), axis.wheel ? D.HELP.wheelStep : D.HELP.moveStep);
    showError('step', null);
    showError('accel', null);
    renderStrip();
  }

  // The host keeps the whole object; the plugin takes it whole too.
  function save(next) {
    if (D.MEMBERS.every((m) => next[m] === settings[m])) return;
    settings = next;
    send({ event: 'setSettings', context, payload: Object.assign({}, settings) });
    send({ event: 'sendToPlugin', action: ACTION_UUID, context, payload: Object.assign({}, settings) });
    renderStrip();
  }

  // A wheel's notches and clockwise direction make one signed step.
  function onStep() {
    const step = D.parseStep($('step').value, $('clockwise').value, settings.dial_rotate);
    showError('step', step === null ? stepProblem() : null);
    if (step !== null) save(Object.assign({}, settings, { dial_step: step }));
  }

  function onAccel() {
    const n = L.parseWhole($('accel').value, D.ACCEL);
    showError('accel', n === null ? { text: L.INVALID_NUMBER, args: D.ACCEL } : null);
    if (n !== null) save(Object.assign({}, settings, { dial_accel: String(n) }));
  }

  function onMessage(msg) {
    if (msg && msg.event === 'didReceiveSettings' && msg.payload) {
      settings = D.normalize(msg.payload.settings);
      render();
    }
  }

  function connect(inPort, inUUID, inRegisterEvent, inInfo, inActionInfo) {
    context = inUUID;
    const info = P.parse(inInfo) || {};
    language = P.languageTag(info);
    const actionInfo = P.parse(inActionInfo) || {};
    const stored = (actionInfo.payload && actionInfo.payload.settings) || {};
    settings = D.normalize(stored);
    render();
    $('form').hidden = false;
    // The strip's decimal mark comes with the language's texts.
    P.loadLanguage(info.application && info.application.language, renderStrip);
    send = P.connectToHost(inPort, { event: inRegisterEvent, uuid: inUUID }, onMessage);
    // A new dial, or one with values the plugin would not take: store a working set now.
    if (D.MEMBERS.some((m) => stored[m] !== settings[m])) {
      const next = settings;
      settings = {};
      save(next);
    }
  }

  for (const help of document.querySelectorAll('.row .field-help')) P.addInfoButton(help.closest('.row'));
  addOptions($('rotate'), D.AXES);
  addOptions($('press'), D.PRESSES);
  addOptions($('touch'), D.TOUCHES);
  $('rotate').addEventListener('change', () => {
    save(D.withAxis(settings, $('rotate').value));
    render();
  });
  $('press').addEventListener('change', () => save(Object.assign({}, settings, { dial_press: $('press').value })));
  $('touch').addEventListener('change', () => save(Object.assign({}, settings, { dial_touch: $('touch').value })));
  $('step').addEventListener('input', onStep);
  $('clockwise').addEventListener('change', onStep);
  $('accel').addEventListener('input', onAccel);

  window.connectElgatoStreamDeckSocket = connect;
})();
