// The looks on the page: sharp is the page's own canvas (#screen, each pixel a sharp block);
// crt and square draw the same picture through WebGL2 into a canvas of their own
// (#screen-look) at the screen's real pixel size, with the window's shaders
// (shaders/crt.frag: a VGA monitor, its glow handed over by the program; overlay.frag,
// sampled texel by texel at a whole multiple, for square). ?look=sharp|crt|square picks
// one, and so does the Look choice beside the buttons. window.lumivoLook:
//   look       the look shown now
//   drawn      pictures drawn through WebGL2 so far
//   drawnSize  the size of the last one, "WIDTHxHEIGHT"
//   failure    why WebGL2 is not there, when it is not
(function () {
  'use strict';

  const kLooks = ['sharp', 'crt', 'square'];
  const kEsHeader = '#version 300 es\nprecision highp float;\nprecision highp int;\n';
  const state = { look: 'sharp', drawn: 0, drawnSize: '', failure: null };
  window.lumivoLook = state;

  const screen = document.getElementById('screen');
  const canvas = document.createElement('canvas');
  canvas.id = 'screen-look';
  canvas.hidden = true;
  canvas.setAttribute('aria-label', 'The screen of the emulated PC, in the chosen look');
  screen.after(canvas);

  const gl = canvas.getContext('webgl2', { antialias: false, preserveDrawingBuffer: true });
  if (!gl) state.failure = 'this browser gives no WebGL2 context';

  let programs = null;  // { crt, overlay } once the shaders are in
  let picture = null, glow = null;  // textures
  let pictureSize = null;
  let pictureOnScreen = false;  // the page's canvas shows a picture of the program's
  let settings = null;  // the monitor's numbers, from the program with the glow
  let wanted = false;
  // An animation frame is asked for only when something is to be drawn: a picture, a look,
  // a size; nothing here animates by itself.
  let frameAsked = false;
  function want() {
    wanted = true;
    askFrame();
  }
  function askFrame() {
    if (frameAsked) return;
    frameAsked = true;
    requestAnimationFrame(frame);
  }

  function compile(vertex, fragment) {
    const program = gl.createProgram();
    for (const [kind, source] of [[gl.VERTEX_SHADER, vertex], [gl.FRAGMENT_SHADER, fragment]]) {
      const shader = gl.createShader(kind);
      gl.shaderSource(shader, kEsHeader + source);
      gl.compileShader(shader);
      if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(shader));
      gl.attachShader(program, shader);
    }
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(program));
    return program;
  }

  function texture(filter) {
    const made = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, made);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, filter);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, filter);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
    return made;
  }

  async function load() {
    const names = ['crt.vert', 'crt.frag', 'overlay.vert', 'overlay.frag'];
    const sources = await Promise.all(names.map(name => fetch('shaders/' + name).then(reply => {
      if (!reply.ok) throw new Error('shaders/' + name + ': ' + reply.status);
      return reply.text();
    })));
    programs = { crt: compile(sources[0], sources[1]), overlay: compile(sources[2], sources[3]) };
    picture = texture(gl.NEAREST);
    glow = texture(gl.LINEAR);
    gl.bindVertexArray(gl.createVertexArray());
    want();
  }

  function upload(into, rgba, width, height) {
    gl.bindTexture(gl.TEXTURE_2D, into);
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 4);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE,
                  new Uint8Array(rgba.buffer, rgba.byteOffset, width * height * 4));
  }

  // The drawing buffer at the canvas's size in device pixels, so that each output pixel is a real one.
  function fitBuffer() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const height = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      return true;
    }
    return false;
  }

  function draw() {
    const width = canvas.width, height = canvas.height;
    gl.viewport(0, 0, width, height);
    gl.clearColor(0, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    if (state.look === 'crt' && settings) {
      const p = programs.crt;
      const at = name => gl.getUniformLocation(p, name);
      gl.useProgram(p);
      gl.activeTexture(gl.TEXTURE0);
      gl.bindTexture(gl.TEXTURE_2D, picture);
      gl.activeTexture(gl.TEXTURE1);
      gl.bindTexture(gl.TEXTURE_2D, glow);
      gl.uniform1i(at('picture'), 0);
      gl.uniform1i(at('glow'), 1);
      gl.uniform2f(at('sourceSize'), pictureSize.width, pictureSize.height);
      gl.uniform4f(at('area'), 0, 0, width, height);  // the canvas is the 4:3 area itself
      gl.uniform1f(at('outputHeight'), height);
      gl.uniform1f(at('lines'), settings.lines);
      // As crtSamplesPerRow: enough points down each row that no beam line falls between them.
      gl.uniform1i(at('samples'), Math.min(32, Math.max(1, Math.ceil(3 * settings.lines / height))));
      for (const name of ['spotSigma', 'lineSigma', 'glowStrength', 'maskDim', 'gain']) {
        gl.uniform1f(at(name), settings[name]);
      }
      gl.drawArrays(gl.TRIANGLES, 0, 3);
    } else if (state.look === 'square') {
      // The largest whole multiple of the screen that fits, centred.
      const scale = Math.max(1, Math.min(Math.floor(width / pictureSize.width), Math.floor(height / pictureSize.height)));
      const w = pictureSize.width * scale, h = pictureSize.height * scale;
      const p = programs.overlay;
      gl.useProgram(p);
      gl.activeTexture(gl.TEXTURE0);
      gl.bindTexture(gl.TEXTURE_2D, picture);
      gl.uniform1i(gl.getUniformLocation(p, 'picture'), 0);
      gl.uniform2f(gl.getUniformLocation(p, 'outputSize'), width, height);
      gl.uniform4f(gl.getUniformLocation(p, 'place'), Math.floor((width - w) / 2), Math.floor((height - h) / 2), w, h);
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    }
    ++state.drawn;
    state.drawnSize = width + 'x' + height;
  }

  function frame() {
    frameAsked = false;
    if (programs && pictureSize && state.look !== 'sharp' && (fitBuffer() || wanted)) {
      wanted = false;
      draw();
    }
  }
  // The drawing buffer follows the canvas's size and the display's pixel ratio.
  new ResizeObserver(askFrame).observe(canvas);
  window.addEventListener('resize', askFrame);

  function choose(look) {
    // The sharp look takes no pictures here: the one on the page's canvas is the one to start from.
    if (state.look === 'sharp' && look !== 'sharp' && programs && pictureOnScreen) {
      const shown = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height);
      upload(picture, shown.data, shown.width, shown.height);
      pictureSize = { width: shown.width, height: shown.height };
    }
    state.look = look;
    const drawn = look !== 'sharp';
    canvas.hidden = !drawn;
    screen.hidden = drawn;
    chooser.value = look;
    want();
    window.lumivoPage.wake();  // the program gives the glow with the picture it shows again
  }

  // Called by the page (lumivo-page.js) for every picture the program shows, and with the
  // glow after it; the sharp look needs neither, as the page's canvas shows the picture.
  state.picture = (rgba, width, height) => {
    pictureOnScreen = true;
    if (!programs || state.look === 'sharp') return;
    upload(picture, rgba, width, height);
    pictureSize = { width, height };
    want();
  };
  state.showsCrt = () => programs !== null && state.look === 'crt';
  state.glow = (rgba, width, height, numbers) => {
    if (!programs) return;
    upload(glow, rgba, width, height);
    settings = numbers;
    want();
  };

  const chooser = document.createElement('select');
  chooser.id = 'look';
  chooser.title = 'How the screen is shown';
  for (const look of kLooks) chooser.append(new Option('Look: ' + look, look));
  chooser.tabIndex = -1;
  chooser.addEventListener('change', () => choose(chooser.value));
  document.getElementById('actions').append(' ', chooser);

  const asked = new URLSearchParams(location.search).get('look');
  const notice = document.getElementById('notice');
  if (asked !== null && !kLooks.includes(asked)) {
    state.failure = 'look must be sharp, crt or square, not "' + asked + '"';
  }
  if (gl) {
    load().then(() => {
      if (asked !== null && kLooks.includes(asked)) choose(asked);
    }).catch(error => { state.failure = 'the looks cannot be drawn: ' + error.message; report(); });
  } else {
    chooser.disabled = true;
  }
  // A look that cannot be had is said once, under the screen, and the page stays sharp.
  function report() {
    if (!state.failure) return;
    const line = document.createElement('p');
    line.id = 'look-failure';
    line.className = 'error';
    line.textContent = state.failure + '; the screen is shown sharp.';
    notice.after(line);
  }
  if (!gl || state.failure) report();
})();
