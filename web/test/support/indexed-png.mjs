// Reads the PNGs the native program writes: an 8-bit indexed one as its shots are (the
// pixel indices, the palette and the pixel shape, nothing converted), or an 8-bit RGB
// one as its X-ray views are; every chunk's CRC checked.
import { crc32, inflateSync } from 'node:zlib';

const signature = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The chunks of a PNG, every CRC checked: { header (IHDR's body), palette, pixelShape,
// chunks (their types in order), raw (the inflated image data) }.
function readChunks(file) {
  if (!file.subarray(0, 8).equals(signature)) throw new Error('not a PNG');
  let header = null, palette = null, pixelShape = null;
  const data = [];
  const chunks = [];
  for (let at = 8; at < file.length;) {
    const length = file.readUInt32BE(at);
    const type = file.toString('latin1', at + 4, at + 8);
    const body = file.subarray(at + 8, at + 8 + length);
    if (crc32(file.subarray(at + 4, at + 8 + length)) !== file.readUInt32BE(at + 8 + length)) {
      throw new Error(`the ${type} chunk's CRC is wrong`);
    }
    chunks.push(type);
    if (type === 'IHDR') {
      header = body;
    } else if (type === 'PLTE') {
      palette = new Uint8Array(body);
    } else if (type === 'pHYs') {
      pixelShape = { x: body.readUInt32BE(0), y: body.readUInt32BE(4), unit: body[8] };
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  if (!header) throw new Error('no IHDR chunk');
  return { header, palette, pixelShape, chunks, raw: inflateSync(Buffer.concat(data)) };
}

// The image data without its filters: width x height pixels of bytesPerPixel bytes.
function unfilter(raw, width, height, bytesPerPixel) {
  const stride = width * bytesPerPixel;
  if (raw.length !== (stride + 1) * height) throw new Error('the image data has the wrong size');
  const bytes = new Uint8Array(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= bytesPerPixel ? bytes[y * stride + x - bytesPerPixel] : 0;
      const up = y > 0 ? bytes[(y - 1) * stride + x] : 0;
      const upLeft = x >= bytesPerPixel && y > 0 ? bytes[(y - 1) * stride + x - bytesPerPixel] : 0;
      const predicted = [0, left, up, (left + up) >> 1, paeth(left, up, upLeft)][filter];
      if (predicted === undefined) throw new Error('unknown PNG filter ' + filter);
      bytes[y * stride + x] = (line[x] + predicted) & 0xff;
    }
  }
  return bytes;
}

// Returns { width, height, indices (Uint8Array), palette (Uint8Array of red, green, blue),
// pixelShape ({ x, y, unit } from pHYs, or null), chunks (their types in order) }.
export function readIndexedPng(file) {
  const { header, palette, pixelShape, chunks, raw } = readChunks(file);
  const width = header.readUInt32BE(0), height = header.readUInt32BE(4);
  if (header[8] !== 8 || header[9] !== 3 || header[12] !== 0) throw new Error('not an 8-bit indexed, non-interlaced PNG');
  return { width, height, indices: unfilter(raw, width, height, 1), palette, pixelShape, chunks };
}

// An 8-bit RGB PNG (the X-ray views), or an RGBA one (a browser's screenshot) without its
// alpha: { width, height, rgb (Uint8Array, 3 bytes a pixel) }.
export function readRgbPng(file) {
  const { header, raw } = readChunks(file);
  const width = header.readUInt32BE(0), height = header.readUInt32BE(4);
  const channels = { 2: 3, 6: 4 }[header[9]];
  if (header[8] !== 8 || !channels || header[12] !== 0) throw new Error('not an 8-bit RGB or RGBA, non-interlaced PNG');
  const bytes = unfilter(raw, width, height, channels);
  if (channels === 3) return { width, height, rgb: bytes };
  return { width, height, rgb: bytes.filter((_, i) => i % 4 !== 3) };
}
