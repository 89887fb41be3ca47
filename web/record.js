// The Record button: a video of the demo in the true 4:3 shape (each picture scaled to
// 1280 x 960 without smoothing, as the native MP4), offered for download when the button
// stops it. Where the browser has a video encoder (WebCodecs), the WebM holds one frame
// for every 70 Hz refresh of the demo, as the native MP4 does, each at its own time,
// handed over by the program's recorder however fast the page draws; the encoder may lag
// behind and catch up when the recording ends. Elsewhere MediaRecorder records what the
// canvas shows, at up to 70 frames a second (an MP4 where the browser writes those).
// Or a GIF, made by the program's own recorder as the native --record writes one.
// window.lumivo.recording: null, or { format, frames (frames in the video so far) } while
// it records; window.lumivo.lastRecording: { format, frames, bytes } of the last one saved.
(function () {
  'use strict';

  const page = window.lumivoPage;
  const lumivo = window.lumivo;
  const kWidth = 1280;
  const kHeight = 960;
  const kFramesPerSecond = 70;
  const kFrameMicros = 1e6 / kFramesPerSecond;
  const kKeyFrames = 2 * kFramesPerSecond;  // a key frame every two seconds, as the native MP4
  const kEncoderQueue = 4;  // frames waiting in the encoder; the rest wait here, as 320 x 200 pictures
  const kEncoders = [{ codec: 'vp8', id: 'V_VP8' }, { codec: 'vp09.00.10.08', id: 'V_VP9' }];
  const kFormats = [
    { name: 'WebM', type: 'video/webm;codecs=vp9', extension: 'webm' },
    { name: 'WebM', type: 'video/webm;codecs=vp8', extension: 'webm' },
    { name: 'MP4', type: 'video/mp4;codecs=avc1', extension: 'mp4' },
  ];

  const button = document.getElementById('record');
  const choice = document.getElementById('record-format');
  const notice = document.getElementById('notice');
  const screen = document.getElementById('screen');
  const canRecord = typeof MediaRecorder === 'function' && HTMLCanvasElement.prototype.captureStream;
  const formats = canRecord ? kFormats.filter(f => MediaRecorder.isTypeSupported(f.type)) : [];
  // One entry a container: the first codec the browser has for it.
  for (const format of formats) {
    if ([...choice.options].some(option => option.textContent === format.name)) continue;
    const option = document.createElement('option');
    option.textContent = format.name;
    option.value = format.type;
    choice.append(option);
  }
  function noFormats() {
    button.disabled = !choice.options.length;
    if (button.disabled) button.title = 'this browser cannot record a canvas';
  }
  noFormats();
  lumivo.recording = null;
  lumivo.lastRecording = null;

  // The first encoder the browser has for a WebM of this size, or null.
  const encoderChoice = (async () => {
    if (typeof VideoEncoder !== 'function' || !window.lumivoWebm) return null;
    for (const encoder of kEncoders) {
      const config = { codec: encoder.codec, width: kWidth, height: kHeight, bitrate: 8000000, framerate: kFramesPerSecond };
      try {
        if ((await VideoEncoder.isConfigSupported(config)).supported) return { ...encoder, config };
      } catch {}
    }
    return null;
  })();

  let recordingNumber = 0;
  function save(blob, extension, frames) {
    lumivo.lastRecording = { format: extension, frames, bytes: blob.size };
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = 'lumivo-' + String(++recordingNumber).padStart(4, '0') + '.' + extension;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    notice.textContent = 'The recording is saved as ' + link.download + '.';
    notice.className = '';
  }

  // The program's recorder, once the program offers it: 1 begins a GIF, 3 a video, 2 ends.
  let askRecorder = null;
  page.offerGifRecording = ask => {
    askRecorder = ask;
    const option = document.createElement('option');
    option.textContent = 'GIF';
    option.value = 'image/gif';
    choice.append(option);
    noFormats();
  };
  page.giveRecording = bytes => {
    if (bytes) save(new Blob([bytes], { type: 'image/gif' }), 'gif', null);
    else notice.textContent = 'The GIF could not be made: ' + (lumivo.errors.trim().split('\n').pop() || 'no picture');
    if (lumivo.recording?.format === 'gif') showStopped();
  };

  const picture = document.createElement('canvas');
  picture.width = kWidth;
  picture.height = kHeight;
  const context = picture.getContext('2d');
  let recorder = null;

  function drawPicture() {
    context.imageSmoothingEnabled = false;
    context.drawImage(screen, 0, 0, kWidth, kHeight);
    ++lumivo.recording.frames;
  }

  // Every picture the page shows goes into the recording too.
  const showPicture = page.showPicture;
  page.showPicture = (rgba, width, height) => {
    showPicture(rgba, width, height);
    if (recorder) drawPicture();
  };

  function showRecording() {
    button.textContent = 'Stop';
    button.setAttribute('aria-pressed', 'true');
    choice.disabled = true;
  }
  function showStopped() {
    lumivo.recording = null;
    button.disabled = false;
    button.textContent = 'Record';
    button.setAttribute('aria-pressed', 'false');
    choice.disabled = false;
  }

  // A video through the browser's encoder: the program's recorder hands over the frames
  // as they are due (giveVideoFrames), each picture for a run of frames, and the end.
  const small = document.createElement('canvas');
  small.width = 320;
  small.height = 200;
  const smallContext = small.getContext('2d');
  let encoded = null;  // the encoder chosen, once known
  encoderChoice.then(found => {
    encoded = found;
    if (found && ![...choice.options].some(option => option.textContent === 'WebM')) {
      const option = document.createElement('option');
      option.textContent = 'WebM';
      option.value = 'video/webm';
      choice.prepend(option);
      noFormats();
    }
  });
  let video = null;

  function failVideo(v, why) {
    if (v.failed) return;
    v.failed = why;
    if (v.encoder.state !== 'closed') v.encoder.close();
    notice.textContent = 'The recording failed: ' + why;
    if (video === v) {
      video = null;
      showStopped();
    }
  }

  function startVideo(choice) {
    const v = { queue: [], frames: [], ended: null, failed: null, finishing: false, drawn: null, id: choice.id };
    v.encoder = new VideoEncoder({
      output: chunk => {
        const data = new Uint8Array(chunk.byteLength);
        chunk.copyTo(data);
        v.frames.push({ micros: chunk.timestamp, key: chunk.type === 'key', data });
      },
      error: error => failVideo(v, error.message),
    });
    v.encoder.configure(choice.config);
    v.encoder.addEventListener('dequeue', () => pump(v));
    video = v;
    lumivo.recording = { format: 'webm', frames: 0 };
    askRecorder(3);
    showRecording();
  }

  function pump(v) {
    if (v.failed) return;
    while (v.queue.length && v.encoder.encodeQueueSize < kEncoderQueue) {
      const entry = v.queue[0];
      if (v.drawn !== entry) {
        smallContext.putImageData(entry.picture, 0, 0);
        context.imageSmoothingEnabled = false;
        context.drawImage(small, 0, 0, kWidth, kHeight);
        v.drawn = entry;
      }
      const frame = new VideoFrame(picture, { timestamp: Math.round(entry.next * kFrameMicros),
        duration: Math.round(kFrameMicros) });
      v.encoder.encode(frame, { keyFrame: entry.next % kKeyFrames === 0 });
      frame.close();
      if (++entry.next === entry.last) v.queue.shift();
    }
    if (v.ended === null || v.queue.length || v.finishing) return;
    v.finishing = true;
    v.encoder.flush().then(() => {
      v.encoder.close();
      const file = window.lumivoWebm.file({ codec: v.id, width: kWidth, height: kHeight, frameMicros: kFrameMicros,
        frames: v.frames });
      if (video === v) video = null;
      save(file, 'webm', v.ended);
      showStopped();
    }, error => failVideo(v, error.message));
  }

  page.giveVideoFrames = (rgba, width, height, first, count) => {
    const v = video;
    if (!v || v.failed || v.ended !== null) return;
    v.queue.push({ picture: new ImageData(new Uint8ClampedArray(rgba), width, height), next: first, last: first + count });
    lumivo.recording.frames = first + count;
    pump(v);
  };
  page.endVideo = frames => {
    const v = video;
    if (!v || v.failed || v.ended !== null) return;
    if (frames < 0) return failVideo(v, 'the program failed');
    v.ended = frames;
    button.textContent = 'Saving';
    button.disabled = true;
    pump(v);
  };

  function start() {
    if (choice.value === 'image/gif') {
      if (lumivo.state !== 'running') return;
      lumivo.recording = { format: 'gif', frames: 0 };
      askRecorder(1);
      showRecording();
      return;
    }
    const format = formats.find(f => f.type === choice.value) || { extension: 'webm' };
    if (format.extension === 'webm' && encoded && askRecorder && lumivo.state === 'running') return startVideo(encoded);
    if (!format.type) return;
    lumivo.recording = { format: format.extension, frames: 0 };
    drawPicture();  // what the screen shows now, even if it stands still
    const chunks = [];
    recorder = new MediaRecorder(picture.captureStream(kFramesPerSecond),
      { mimeType: format.type, videoBitsPerSecond: 8000000 });
    recorder.ondataavailable = event => { if (event.data.size) chunks.push(event.data); };
    recorder.onstop = () => save(new Blob(chunks, { type: format.type.split(';')[0] }), format.extension, null);
    recorder.onerror = event => {
      notice.textContent = 'The recording failed: ' + (event.error?.message || 'the browser stopped it');
      stop();
    };
    recorder.start(1000);
    showRecording();
  }

  // A GIF comes back from the program (giveRecording), at the latest when it ends; a
  // video's last frames and its end too (endVideo).
  function stop() {
    if (lumivo.recording?.format === 'gif' || video) {
      if (lumivo.state === 'running') askRecorder(2);
      return;
    }
    if (recorder && recorder.state !== 'inactive') recorder.stop();
    recorder = null;
    showStopped();
  }

  button.addEventListener('click', () => (lumivo.recording ? stop() : start()));
})();
