// An indexed image as an 8-bit palette PNG, as the native program writes its shots: the
// palette as given, the pixel shape in pHYs, every row unfiltered and the whole
// compressed by the browser's own deflate (CompressionStream).
(function (root) {
  'use strict';

  const signature = [137, 80, 78, 71, 13, 10, 26, 10];

  const crcTable = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    crcTable[n] = c >>> 0;
  }

  function crc32(bytes) {
    let c = 0xffffffff;
    for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }

  // Length, type, body and the CRC of type and body.
  function chunk(type, body) {
    const out = new Uint8Array(12 + body.length);
    const view = new DataView(out.buffer);
    view.setUint32(0, body.length);
    for (let i = 0; i < 4; ++i) out[4 + i] = type.charCodeAt(i);
    out.set(body, 8);
    view.setUint32(8 + body.length, crc32(out.subarray(4, 8 + body.length)));
    return out;
  }

  function words(...values) {
    const out = new Uint8Array(values.length * 4);
    const view = new DataView(out.buffer);
    values.forEach((value, i) => view.setUint32(i * 4, value));
    return out;
  }

  // image: { width, height, pixels (width x height indices), palette (red, green, blue
  // a colour), pixelsPerUnitX, pixelsPerUnitY }. Resolves to the PNG file's bytes.
  async function encodeIndexedPng(image) {
    const { width, height, pixels, palette } = image;
    const rows = new Uint8Array((width + 1) * height);
    for (let y = 0; y < height; ++y) rows.set(pixels.subarray(y * width, (y + 1) * width), y * (width + 1) + 1);
    const zlib = new Blob([rows]).stream().pipeThrough(new CompressionStream('deflate'));
    const compressed = new Uint8Array(await new Response(zlib).arrayBuffer());

    const header = new Uint8Array(13);
    header.set(words(width, height));
    header.set([8, 3, 0, 0, 0], 8);  // 8 bits, palette; deflate, adaptive filters, not interlaced
    const shape = new Uint8Array(9);
    shape.set(words(image.pixelsPerUnitX, image.pixelsPerUnitY));  // the unit (byte 8) unknown: a ratio
    const parts = [Uint8Array.from(signature), chunk('IHDR', header), chunk('PLTE', palette), chunk('pHYs', shape),
      chunk('IDAT', compressed), chunk('IEND', new Uint8Array(0))];
    const file = new Uint8Array(parts.reduce((size, part) => size + part.length, 0));
    let at = 0;
    for (const part of parts) {
      file.set(part, at);
      at += part.length;
    }
    return file;
  }

  const api = { encodeIndexedPng, crc32 };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.lumivoPng = api;
})(this);
