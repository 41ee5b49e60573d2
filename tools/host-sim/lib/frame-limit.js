// Reads the headers of the WebSocket frames a client sends on a raw TCP
// socket, beside the WebSocket library, to tell when one frame is larger
// than a host takes: `ws` limits only whole messages, some hosts' libraries
// also single frames.

// Calls `tooLarge({frameBytes, messageBytes})` once, at the header of the
// first frame longer than `maxFrameBytes` or that makes its message longer
// than `maxMessageBytes`, before its payload has arrived.
export function watchFrameSizes(socket, { maxFrameBytes, maxMessageBytes, tooLarge }) {
  let header = Buffer.alloc(0);
  let payloadLeft = 0;
  let messageBytes = 0;
  let done = false;
  const onData = (chunk) => {
    let data = chunk;
    while (!done && data.length) {
      if (payloadLeft > 0) {
        const skipped = Math.min(payloadLeft, data.length);
        payloadLeft -= skipped;
        data = data.subarray(skipped);
        continue;
      }
      header = Buffer.concat([header, data]);
      const frame = parseHeader(header);
      if (!frame) return;
      data = header.subarray(frame.headerBytes);
      header = Buffer.alloc(0);
      payloadLeft = frame.payloadBytes;
      // Control frames may come between the pieces of a message.
      if (frame.opcode < 0x8) messageBytes = (frame.opcode === 0 ? messageBytes : 0) + frame.payloadBytes;
      if (frame.payloadBytes > maxFrameBytes || messageBytes > maxMessageBytes) {
        done = true;
        socket.off('data', onData);
        tooLarge({ frameBytes: frame.payloadBytes, messageBytes });
      }
    }
  };
  socket.on('data', onData);
}

// A frame's header (RFC 6455, 5.2): its opcode, its length and the payload's,
// or undefined while the bytes do not hold it all.
function parseHeader(bytes) {
  if (bytes.length < 2) return undefined;
  const masked = (bytes[1] & 0x80) !== 0;
  const short = bytes[1] & 0x7f;
  const extension = short === 126 ? 2 : short === 127 ? 8 : 0;
  const headerBytes = 2 + extension + (masked ? 4 : 0);
  if (bytes.length < headerBytes) return undefined;
  let payloadBytes = short;
  if (short === 126) payloadBytes = bytes.readUInt16BE(2);
  if (short === 127) payloadBytes = Number(bytes.readBigUInt64BE(2));
  return { opcode: bytes[0] & 0x0f, headerBytes, payloadBytes };
}
