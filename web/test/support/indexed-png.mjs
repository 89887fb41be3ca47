// Reads an 8-bit indexed PNG as the native program writes its shots: the pixel indices,
// the palette and the pixel shape, nothing converted; every chunk's CRC checked.
import { crc32, inflateSync } from 'node:zlib';

const signature = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Returns { width, height, indices (Uint8Array), palette (Uint8Array of red, green, blue),
// pixelShape ({ x, y, unit } from pHYs, or null), chunks (their types in order) }.
export function readIndexedPng(file) {
  if (!file.subarray(0, 8).equals(signature)) throw new Error('not a PNG');
  let width = 0, height = 0, palette = null, pixelShape = null;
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
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 3 || body[12] !== 0) throw new Error('not an 8-bit indexed, non-interlaced PNG');
    } else if (type === 'PLTE') {
      palette = new Uint8Array(body);
    } else if (type === 'pHYs') {
      pixelShape = { x: body.readUInt32BE(0), y: body.readUInt32BE(4), unit: body[8] };
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  if (raw.length !== (width + 1) * height) throw new Error('the image data has the wrong size');
  const indices = new Uint8Array(width * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    const line = raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1));
    for (let x = 0; x < width; ++x) {
      const left = x > 0 ? indices[y * width + x - 1] : 0;
      const up = y > 0 ? indices[(y - 1) * width + x] : 0;
      const upLeft = x > 0 && y > 0 ? indices[(y - 1) * width + x - 1] : 0;
      const predicted = [0, left, up, (left + up) >> 1, paeth(left, up, upLeft)][filter];
      if (predicted === undefined) throw new Error('unknown PNG filter ' + filter);
      indices[y * width + x] = (line[x] + predicted) & 0xff;
    }
  }
  return { width, height, indices, palette, pixelShape, chunks };
}
