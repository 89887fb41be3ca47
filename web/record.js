// The Record button: what the canvas shows, recorded through the browser's MediaRecorder
// as a WebM (or an MP4 where the browser writes those) of up to 70 frames a second, the
// demo's refresh rate, in the true 4:3 shape (each picture scaled to 1280 x 960 without
// smoothing, as the native MP4), and offered for download when the button stops it.
// Or a GIF, made by the program's own recorder as the native --record writes one.
// window.lumivo.recording: null, or { format, frames (pictures drawn into a video so far) }
// while it records.
(function () {
  'use strict';

  const page = window.lumivoPage;
  const lumivo = window.lumivo;
  const kWidth = 1280;
  const kHeight = 960;
  const kFramesPerSecond = 70;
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

  let recordingNumber = 0;
  function save(blob, extension) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = 'lumivo-' + String(++recordingNumber).padStart(4, '0') + '.' + extension;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    notice.textContent = 'The recording is saved as ' + link.download + '.';
    notice.className = '';
  }

  // The program's GIF recorder, once the program offers it.
  let askForGif = null;
  page.offerGifRecording = ask => {
    askForGif = ask;
    const option = document.createElement('option');
    option.textContent = 'GIF';
    option.value = 'image/gif';
    choice.append(option);
    noFormats();
  };
  page.giveRecording = bytes => {
    if (bytes) save(new Blob([bytes], { type: 'image/gif' }), 'gif');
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
    button.textContent = 'Record';
    button.setAttribute('aria-pressed', 'false');
    choice.disabled = false;
  }

  function start() {
    if (choice.value === 'image/gif') {
      if (lumivo.state !== 'running') return;
      lumivo.recording = { format: 'gif', frames: 0 };
      askForGif(1);
      showRecording();
      return;
    }
    const format = formats.find(f => f.type === choice.value);
    lumivo.recording = { format: format.extension, frames: 0 };
    drawPicture();  // what the screen shows now, even if it stands still
    const chunks = [];
    recorder = new MediaRecorder(picture.captureStream(kFramesPerSecond),
      { mimeType: format.type, videoBitsPerSecond: 8000000 });
    recorder.ondataavailable = event => { if (event.data.size) chunks.push(event.data); };
    recorder.onstop = () => save(new Blob(chunks, { type: format.type.split(';')[0] }), format.extension);
    recorder.onerror = event => {
      notice.textContent = 'The recording failed: ' + (event.error?.message || 'the browser stopped it');
      stop();
    };
    recorder.start(1000);
    showRecording();
  }

  // A GIF comes back from the program (giveRecording), at the latest when it ends.
  function stop() {
    if (lumivo.recording?.format === 'gif') {
      if (lumivo.state === 'running') askForGif(2);
      return;
    }
    if (recorder && recorder.state !== 'inactive') recorder.stop();
    recorder = null;
    showStopped();
  }

  button.addEventListener('click', () => (lumivo.recording ? stop() : start()));
})();
