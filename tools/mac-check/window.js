// The Mac checklist's window: records the mouse events it receives, one line
// each, in global desktop points (top-left origin, as Quartz counts them).
//   osascript -l JavaScript window.js EVENTS-FILE AREA-FILE STOP-FILE
// AREA-FILE gets "X,Y,W,H", the window's content in those points, once the
// window is up; the window closes when STOP-FILE appears (or after 3 minutes).
// Lines: "down|up|drag BUTTON X Y clicks=N dx=DX dy=DY flags=FLAGS" and
// "scroll X Y dy=DY dx=DX inverted=0|1".
ObjC.import('Cocoa');

// AppKit's values, as numbers: enumerations are not bridged on every macOS.
const kActivationPolicyRegular = 0;
const kStyleMaskTitled = 1;
const kBackingStoreBuffered = 2;
const kEventTypesUpTo31 = 0xfffffffe;  // every event type a window needs here

function run(argv) {
  const [eventsFile, areaFile, stopFile] = argv;
  const app = $.NSApplication.sharedApplication;
  app.setActivationPolicy(kActivationPolicyRegular);
  const mainHeight = $.NSScreen.screens.objectAtIndex(0).frame.size.height;
  const lines = [];
  const write = (file, text) =>
    $(text).writeToFileAtomicallyEncodingError(file, true, $.NSUTF8StringEncoding, null);
  let win = null;

  const place = (event) => {
    const inWindow = event.locationInWindow;
    const frame = win.frame;
    return [Math.round(frame.origin.x + inWindow.x), Math.round(mainHeight - (frame.origin.y + inWindow.y))];
  };
  const flags = (event) => {
    const mask = event.modifierFlags;
    const names = [];
    if (mask & (1 << 20)) names.push('command');
    if (mask & (1 << 17)) names.push('shift');
    if (mask & (1 << 18)) names.push('control');
    if (mask & (1 << 19)) names.push('option');
    return names.join('+') || 'none';
  };
  const record = (kind, event) => {
    const [x, y] = place(event);
    lines.push(`${kind} ${event.buttonNumber} ${x} ${y} clicks=${event.clickCount} dx=${event.deltaX} ` +
               `dy=${event.deltaY} flags=${flags(event)}`);
    write(eventsFile, lines.join('\n') + '\n');
  };
  const handler = (kind) => ({ types: ['void', ['id']], implementation: (event) => record(kind, event) });

  ObjC.registerSubclass({
    name: 'DeckmouseCheckView',
    superclass: 'NSView',
    methods: {
      'acceptsFirstMouse:': { types: ['bool', ['id']], implementation: () => true },
      'mouseDown:': handler('down'),
      'mouseUp:': handler('up'),
      'mouseDragged:': handler('drag'),
      'rightMouseDown:': handler('down'),
      'rightMouseUp:': handler('up'),
      'scrollWheel:': {
        types: ['void', ['id']],
        implementation: (event) => {
          const [x, y] = place(event);
          lines.push(`scroll ${x} ${y} dy=${event.scrollingDeltaY} dx=${event.scrollingDeltaX} ` +
                     `inverted=${event.isDirectionInvertedFromDevice ? 1 : 0}`);
          write(eventsFile, lines.join('\n') + '\n');
        },
      },
    },
  });

  const content = $.NSMakeRect(160, 160, 900, 420);
  win = $.NSWindow.alloc.initWithContentRectStyleMaskBackingDefer(
    content, kStyleMaskTitled, kBackingStoreBuffered, false);
  win.title = 'deckmouse check: leave the mouse alone';
  win.contentView = $.DeckmouseCheckView.alloc.initWithFrame(content);
  win.makeKeyAndOrderFront(null);
  app.activateIgnoringOtherApps(true);
  const inside = win.convertRectToScreen(win.contentView.frame);
  write(eventsFile, '');
  write(areaFile, [Math.round(inside.origin.x), Math.round(mainHeight - inside.origin.y - inside.size.height),
                   Math.round(inside.size.width), Math.round(inside.size.height)].join(',') + '\n');

  const fileManager = $.NSFileManager.defaultManager;
  const until = Date.now() + 180000;
  while (Date.now() < until && !fileManager.fileExistsAtPath(stopFile)) {
    const event = app.nextEventMatchingMaskUntilDateInModeDequeue(
      kEventTypesUpTo31, $.NSDate.dateWithTimeIntervalSinceNow(0.1), $.NSDefaultRunLoopMode, true);
    if (!event.isNil()) app.sendEvent(event);
  }
  win.close;
}
