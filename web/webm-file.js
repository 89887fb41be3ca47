// A WebM file around a video track's encoded frames, as the browser's VideoEncoder gives
// them: the EBML header, the segment's info (with the duration), one track, and the
// frames as simple blocks in clusters, a new cluster at every key frame. Times are kept
// in milliseconds (the usual timecode scale), which is close enough for 70 frames a
// second: each frame's time is its own, rounded, so no error adds up.
// window.lumivoWebm.file({ codec: 'V_VP8' | 'V_VP9', width, height, frameMicros,
//   frames: [{ micros, key, data: Uint8Array }] }) gives the file's bytes as a Blob.
(function () {
  'use strict';

  const kEbml = 0x1a45dfa3;
  const kSegment = 0x18538067;
  const kInfo = 0x1549a966;
  const kTracks = 0x1654ae6b;
  const kCluster = 0x1f43b675;
  const kMillisNanos = 1000000;
  // A block's time is 16 signed bits of milliseconds after its cluster's.
  const kLongestCluster = 30000;

  function idBytes(id) {
    const bytes = [];
    for (let v = id; v > 0; v = Math.floor(v / 256)) bytes.unshift(v % 256);
    return bytes;
  }

  // The size as EBML's variable-length integer, in the fewest bytes (all ones is "unknown").
  function sizeBytes(size) {
    for (let length = 1; length <= 8; ++length) {
      if (size < 2 ** (7 * length) - 1) {
        const bytes = new Array(length);
        let v = size;
        for (let i = length - 1; i >= 0; --i) {
          bytes[i] = v % 256;
          v = Math.floor(v / 256);
        }
        bytes[0] |= 0x100 >> length;
        return bytes;
      }
    }
    throw new RangeError('an element of ' + size + ' bytes is too large');
  }

  function uintBytes(value) {
    const bytes = [];
    for (let v = value; v > 0; v = Math.floor(v / 256)) bytes.unshift(v % 256);
    return bytes.length ? bytes : [0];
  }

  function floatBytes(value) {
    const view = new DataView(new ArrayBuffer(8));
    view.setFloat64(0, value);
    return [...new Uint8Array(view.buffer)];
  }

  // An element: its id, its size and its body (arrays of bytes, typed arrays, or elements).
  function element(id, ...parts) {
    const body = parts.flat();
    const length = body.reduce((sum, part) => sum + (typeof part === 'number' ? 1 : part.length), 0);
    return [idBytes(id), sizeBytes(length), ...body.map(part => (typeof part === 'number' ? [part] : part))].flat();
  }
  // flat() would spread a typed array's bytes one by one; a frame's data stays one piece.
  function pieces(id, ...parts) {
    const length = parts.reduce((sum, part) => sum + part.length, 0);
    return [new Uint8Array([...idBytes(id), ...sizeBytes(length)]), ...parts];
  }
  const uint = (id, value) => element(id, uintBytes(value));
  const text = (id, value) => element(id, [...new TextEncoder().encode(value)]);

  function file({ codec, width, height, frameMicros, frames }) {
    const lastMillis = frames.length ? Math.round((frames.at(-1).micros + frameMicros) / 1000) : 0;
    const header = element(kEbml, uint(0x4286, 1), uint(0x42f7, 1), uint(0x42f2, 4), uint(0x42f3, 8),
      text(0x4282, 'webm'), uint(0x4287, 2), uint(0x4285, 2));
    const info = element(kInfo, uint(0x2ad7b1, kMillisNanos), text(0x4d80, 'lumivo'), text(0x5741, 'lumivo'),
      element(0x4489, floatBytes(lastMillis)));
    const track = element(0xae, uint(0xd7, 1), uint(0x73c5, 1), uint(0x9c, 0), uint(0x83, 1), text(0x86, codec),
      uint(0x23e383, Math.round(frameMicros * 1000)), element(0xe0, uint(0xb0, width), uint(0xba, height)));
    const tracks = element(kTracks, track);

    // The clusters, each as pieces: its time, then its frames' blocks.
    const clusters = [];
    let cluster = null;
    for (const frame of frames) {
      const millis = Math.round(frame.micros / 1000);
      if (!cluster || frame.key || millis - cluster.millis > kLongestCluster) {
        cluster = { millis, parts: [new Uint8Array(uint(0xe7, millis))] };
        clusters.push(cluster);
      }
      const relative = millis - cluster.millis;
      const block = new Uint8Array([0x81, (relative >> 8) & 0xff, relative & 0xff, frame.key ? 0x80 : 0]);
      cluster.parts.push(...pieces(0xa3, block, frame.data));
    }
    const clusterParts = clusters.flatMap(c => pieces(kCluster, ...c.parts));
    const segment = pieces(kSegment, new Uint8Array(info), new Uint8Array(tracks), ...clusterParts);
    return new Blob([new Uint8Array(header), ...segment], { type: 'video/webm' });
  }

  window.lumivoWebm = { file };
})();
