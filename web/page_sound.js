// The page's sound: the game's tones as square waves on the page's AudioContext, the blip of a
// key typed into a full buffer, and the page's own mute. The voice's shape (loudness, fades, the
// silent pitch, the blip) is the window's, handed over by the game at its start (start()). Part
// of the page (web/page.js), run before the game's module (emcc --pre-js).
var MorbiPageSound = function (core, page) {
  'use strict';
  const el = core.el;
  const note = core.note;
  const params = core.params;
  const settings = core.settings;
  const remember = core.remember;
  const clock = core.clock;
  const log = core.log;
  const logged = core.logged;
  const LEAD_S = 0.02;  // the first tone after a pause starts this far ahead, never clipped

  // Browsers let a page sound only after the player's first key or click.
  const INVITATIONS = ['Click or press a key for sound.', 'Tap the screen or press a key for sound.'];
  let shape = null;    // the voice's figures, from the game
  let audio = null;
  let master = null;   // every voice goes through it: muting silences even a tone already sounding
  let muted = params.has('mute') || settings.sound === 'off';
  let offset = null;   // page sound clock = game clock + offset
  let scheduledTo = 0; // sound-clock time of the end of the last tone scheduled
  let tones = 0;
  let blips = 0;
  let blipWindow = null;
  function startSound() {
    if (audio) {
      if (audio.state === 'suspended' && !clock.hidden()) audio.resume();
      return;
    }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) {
      note('sound', 'This browser has no sound for the game.');
      return;
    }
    audio = new Context();
    master = audio.createGain();
    master.gain.value = muted ? 0 : 1;
    master.connect(audio.destination);
    if (log) {
      // What reaches the speakers, measured once log.listen() is called: log.peak is the loudest
      // sample since it was last set to 0.
      const meter = audio.createAnalyser();
      const samples = new Float32Array(meter.fftSize);
      master.connect(meter);
      log.peak = 0;
      log.listen = () => setInterval(() => {
        meter.getFloatTimeDomainData(samples);
        for (const v of samples) log.peak = Math.max(log.peak, Math.abs(v));
      }, 10);
    }
    audio.resume().then(() => note('sound', ''));
  }
  // The invitation to click follows the keys on screen: with them a tap is what gives sound.
  function invite(touch) {
    const invitation = el('note-sound');
    if (invitation && INVITATIONS.includes(invitation.textContent)) note('sound', INVITATIONS[touch ? 1 : 0]);
  }
  // The page's sound on and off: the game plays on as before, its tones unheard.
  function toggleSound() {
    muted = !muted;
    remember('sound', muted ? 'off' : 'on');
    showSound();
    if (master) {  // a fade of a few milliseconds: no click, and then wholly silent
      const at = audio.currentTime;
      master.gain.cancelScheduledValues(at);
      master.gain.setValueAtTime(muted ? 1 : 0, at);
      master.gain.linearRampToValueAtTime(muted ? 0 : 1, at + (shape ? shape.rampS : 0));
    }
  }
  function showSound() {
    el('sound').textContent = 'Sound: ' + (muted ? 'off' : 'on');
    page.screen.showHostKeys();
  }
  function tone(startS, hz, seconds) {
    if (log) logged(log.tones, [performance.now(), startS, hz, seconds]);
    if (!audio || audio.state !== 'running' || !shape) return;
    const at = audio.currentTime;
    // The two clocks are brought together while nothing is scheduled ahead, so the schedule
    // keeps the game's rhythm however the sound device's clock runs.
    const latch = at + LEAD_S - clock.now() / 1000;
    if (offset === null || (scheduledTo <= at && Math.abs(latch - offset) > shape.relatchS)) offset = latch;
    let begin = startS + offset;
    const end = startS + seconds + offset;
    scheduledTo = Math.max(scheduledTo, end);
    if (end <= at) return;  // wholly in the past
    if (begin < at) begin = at;  // late: starts at once and keeps its end
    if (hz === shape.silentHz || !(hz > 0 && hz < shape.highestHz && hz < audio.sampleRate / 2)) return;
    const voice = audio.createOscillator();
    const level = audio.createGain();
    voice.type = 'square';
    voice.frequency.value = hz;
    const full = Math.min(begin + shape.rampS, end);
    level.gain.setValueAtTime(0, begin);
    level.gain.linearRampToValueAtTime(shape.amplitude, full);
    level.gain.setValueAtTime(shape.amplitude, end);
    level.gain.linearRampToValueAtTime(0, end + shape.rampS);
    voice.connect(level).connect(master);
    voice.start(begin);
    voice.stop(end + 2 * shape.rampS);
    ++tones;
  }
  // A key typed into a full buffer: a short sine under a half-sine window.
  function blip() {
    ++blips;
    if (!audio || audio.state !== 'running' || !shape) return;
    const voice = audio.createOscillator();
    const level = audio.createGain();
    voice.frequency.value = shape.blipHz;
    level.gain.value = 0;
    level.gain.setValueCurveAtTime(blipWindow, audio.currentTime, shape.blipS);
    voice.connect(level).connect(master);
    voice.start();
    voice.stop(audio.currentTime + shape.blipS + 0.01);
  }
  function start(figures) {
    shape = figures;
    blipWindow = new Float32Array(32).map((_, i) => shape.blipAmplitude * Math.sin(Math.PI * i / 31));
  }
  window.addEventListener('pointerdown', startSound);

  // A hidden tab sounds nothing; its game waits (the page's clock stands still meanwhile).
  function shown(visible) {
    if (!audio) return;
    if (!visible && audio.state === 'running') audio.suspend();
    if (visible && audio.state === 'suspended') audio.resume();
  }

  return {
    startSound, toggleSound, showSound, tone, blip, start, shown, invite,
    muted: () => muted, tones: () => tones, blips: () => blips, state: () => (audio ? audio.state : 'off'),
  };
};
