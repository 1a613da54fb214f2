/*
 * Tessaro captcha loader. Defines window.initGeetest4(config, handler), the captcha SDK the
 * login page expects, backed by the service's own proof-of-work challenge:
 *
 *   POST {apiBase}/api/vip/captcha/challenge  ->  { challenge, bits }
 *
 * The page searches a decimal `solution` such that SHA-256(challenge + ":" + solution) begins
 * with `bits` zero bits, and hands { challenge, solution } to the service as the validation
 * result. `config.apiBase` is the service's base address; empty means this page's own origin.
 * A plain script (no modules), loaded before the application.
 */
(function () {
  'use strict';

  // ---- SHA-256 over ASCII text, with the constant prefix's blocks hashed once ----

  var K = new Int32Array([
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
  ]);
  var INITIAL = [
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
  ];
  var W = new Int32Array(64);

  // Mixes one 64-byte block (bytes[offset..offset+63]) into the eight-word state.
  function compress(state, bytes, offset) {
    var i, s0, s1, t1, t2;
    for (i = 0; i < 16; i++) {
      var j = offset + i * 4;
      W[i] = (bytes[j] << 24) | (bytes[j + 1] << 16) | (bytes[j + 2] << 8) | bytes[j + 3];
    }
    for (i = 16; i < 64; i++) {
      var x = W[i - 15];
      var y = W[i - 2];
      s0 = ((x >>> 7) | (x << 25)) ^ ((x >>> 18) | (x << 14)) ^ (x >>> 3);
      s1 = ((y >>> 17) | (y << 15)) ^ ((y >>> 19) | (y << 13)) ^ (y >>> 10);
      W[i] = (W[i - 16] + s0 + W[i - 7] + s1) | 0;
    }
    var a = state[0],
      b = state[1],
      c = state[2],
      d = state[3];
    var e = state[4],
      f = state[5],
      g = state[6],
      h = state[7];
    for (i = 0; i < 64; i++) {
      s1 = ((e >>> 6) | (e << 26)) ^ ((e >>> 11) | (e << 21)) ^ ((e >>> 25) | (e << 7));
      t1 = (h + s1 + ((e & f) ^ (~e & g)) + K[i] + W[i]) | 0;
      s0 = ((a >>> 2) | (a << 30)) ^ ((a >>> 13) | (a << 19)) ^ ((a >>> 22) | (a << 10));
      t2 = (s0 + ((a & b) ^ (a & c) ^ (b & c))) | 0;
      h = g;
      g = f;
      f = e;
      e = (d + t1) | 0;
      d = c;
      c = b;
      b = a;
      a = (t1 + t2) | 0;
    }
    state[0] = (state[0] + a) | 0;
    state[1] = (state[1] + b) | 0;
    state[2] = (state[2] + c) | 0;
    state[3] = (state[3] + d) | 0;
    state[4] = (state[4] + e) | 0;
    state[5] = (state[5] + f) | 0;
    state[6] = (state[6] + g) | 0;
    state[7] = (state[7] + h) | 0;
  }

  // Hashes prefix + suffix for many suffixes: the prefix's whole blocks are compressed once.
  function PrefixHasher(prefix) {
    var full = Math.floor(prefix.length / 64) * 64;
    var bytes = new Uint8Array(full);
    for (var i = 0; i < full; i++) bytes[i] = prefix.charCodeAt(i) & 0xff;
    this.midstate = new Int32Array(INITIAL);
    for (var o = 0; o < full; o += 64) compress(this.midstate, bytes, o);
    this.rest = prefix.slice(full);
    this.totalPrefix = prefix.length;
    this.tail = new Uint8Array(192);
    this.state = new Int32Array(8);
  }

  // Returns the first word of SHA-256(prefix + suffix) in state[0..7] (all eight are set).
  PrefixHasher.prototype.hash = function (suffix) {
    var tail = this.tail;
    var text = this.rest + suffix;
    var n = text.length;
    var i;
    for (i = 0; i < n; i++) tail[i] = text.charCodeAt(i) & 0xff;
    tail[n] = 0x80;
    var blocks = n + 9 <= 64 ? 1 : n + 9 <= 128 ? 2 : 3;
    var end = blocks * 64;
    for (i = n + 1; i < end - 8; i++) tail[i] = 0;
    var bits = (this.totalPrefix + suffix.length) * 8;
    tail[end - 8] = 0;
    tail[end - 7] = 0;
    tail[end - 6] = 0;
    tail[end - 5] = Math.floor(bits / 0x100000000) & 0xff;
    tail[end - 4] = (bits >>> 24) & 0xff;
    tail[end - 3] = (bits >>> 16) & 0xff;
    tail[end - 2] = (bits >>> 8) & 0xff;
    tail[end - 1] = bits & 0xff;
    var state = this.state;
    state.set(this.midstate);
    for (var o = 0; o < end; o += 64) compress(state, tail, o);
    return state;
  };

  function leadingZeroBits(state) {
    var bits = 0;
    for (var i = 0; i < 8; i++) {
      var word = state[i] >>> 0;
      if (word === 0) {
        bits += 32;
        continue;
      }
      return bits + Math.clz32(word);
    }
    return bits;
  }

  // ---- the widget ----

  var STYLE =
    '.tessaro-captcha{display:flex;align-items:center;gap:8px;margin:8px 0;padding:8px 12px;' +
    'border:1px solid #e5e7eb;border-radius:8px;background:#f9fafb;color:#374151;' +
    'font-size:13px;line-height:18px;cursor:pointer;user-select:none}' +
    '.tessaro-captcha[data-state="passed"]{border-color:#86efac;background:#f0fdf4;' +
    'color:#166534;cursor:default}' +
    '.tessaro-captcha[data-state="failed"]{border-color:#fca5a5;background:#fef2f2;' +
    'color:#991b1b}' +
    '.tessaro-captcha-mark{width:16px;height:16px;flex:none;border-radius:50%;' +
    'border:2px solid #9ca3af;box-sizing:border-box;display:flex;align-items:center;' +
    'justify-content:center;font-size:11px}' +
    '.tessaro-captcha[data-state="working"] .tessaro-captcha-mark{border-color:#3b82f6;' +
    'border-top-color:transparent;animation:tessaro-captcha-spin .8s linear infinite}' +
    '.tessaro-captcha[data-state="passed"] .tessaro-captcha-mark{border-color:#22c55e;' +
    'background:#22c55e;color:#fff}' +
    '.tessaro-captcha-floating{position:fixed;right:16px;bottom:16px;z-index:2147483647;' +
    'box-shadow:0 4px 12px rgba(0,0,0,.12)}' +
    '@keyframes tessaro-captcha-spin{to{transform:rotate(360deg)}}';

  var TEXT = {
    idle: '点击进行人机验证',
    working: '正在验证…',
    passed: '验证通过',
    failed: '验证失败，点击重试',
  };

  function installStyle() {
    if (document.getElementById('tessaro-captcha-style')) return;
    var style = document.createElement('style');
    style.id = 'tessaro-captcha-style';
    style.textContent = STYLE;
    (document.head || document.documentElement).appendChild(style);
  }

  function apiBase(config) {
    var base = config && typeof config.apiBase === 'string' ? config.apiBase : '';
    return base.replace(/\/+$/, '');
  }

  function Captcha(config) {
    this.base = apiBase(config);
    this.readyCallbacks = [];
    this.successCallbacks = [];
    this.isReady = false;
    this.readyFired = false;
    this.result = null;
    this.attempt = 0;
    this.element = null;
  }

  Captcha.prototype.mount = function (container, floating) {
    installStyle();
    var self = this;
    var box = document.createElement('div');
    box.className = 'tessaro-captcha' + (floating ? ' tessaro-captcha-floating' : '');
    box.setAttribute('role', 'button');
    box.setAttribute('tabindex', '0');
    box.setAttribute('aria-live', 'polite');
    var mark = document.createElement('span');
    mark.className = 'tessaro-captcha-mark';
    var label = document.createElement('span');
    label.className = 'tessaro-captcha-text';
    box.appendChild(mark);
    box.appendChild(label);
    box.addEventListener('click', function () {
      if (box.getAttribute('data-state') !== 'working') self.showCaptcha();
    });
    box.addEventListener('keydown', function (event) {
      if (event.key === 'Enter' || event.key === ' ') {
        event.preventDefault();
        box.click();
      }
    });
    container.appendChild(box);
    this.element = box;
    this.show('idle');
    if (!this.isReady) {
      this.isReady = true;
      setTimeout(function () {
        self.readyFired = true;
        self.readyCallbacks.forEach(function (cb) {
          cb();
        });
      }, 0);
    }
  };

  Captcha.prototype.show = function (state, detail) {
    if (!this.element) return;
    this.element.setAttribute('data-state', state);
    this.element.firstChild.textContent = state === 'passed' ? '✓' : '';
    this.element.lastChild.textContent = detail || TEXT[state];
  };

  Captcha.prototype.appendTo = function (selector) {
    var container = typeof selector === 'string' ? document.querySelector(selector) : selector;
    if (container) this.mount(container, false);
    return this;
  };

  Captcha.prototype.onReady = function (callback) {
    if (typeof callback === 'function') {
      if (this.readyFired) setTimeout(callback, 0);
      else this.readyCallbacks.push(callback);
    }
    return this;
  };

  Captcha.prototype.onSuccess = function (callback) {
    if (typeof callback === 'function') this.successCallbacks.push(callback);
    return this;
  };

  Captcha.prototype.getValidate = function () {
    return this.result
      ? { challenge: this.result.challenge, solution: this.result.solution }
      : false;
  };

  // Fetches a fresh challenge and solves it in slices of a few milliseconds, so the page stays
  // responsive. A result is good for one code request; each call starts a new one.
  Captcha.prototype.showCaptcha = function () {
    var self = this;
    if (!this.element) this.mount(document.body, true);
    var attempt = ++this.attempt;
    this.result = null;
    this.show('working');
    fetch(this.base + '/api/vip/captcha/challenge', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: '{}',
    })
      .then(function (response) {
        if (!response.ok) throw new Error('HTTP ' + response.status);
        return response.json();
      })
      .then(function (issued) {
        if (!issued || typeof issued.challenge !== 'string' || typeof issued.bits !== 'number') {
          throw new Error((issued && issued.Message) || 'bad challenge');
        }
        self.solve(attempt, issued.challenge, issued.bits);
      })
      .catch(function (error) {
        if (attempt !== self.attempt) return;
        console.error('captcha:', error);
        self.show('failed');
      });
  };

  Captcha.prototype.solve = function (attempt, challenge, bits) {
    var self = this;
    var hasher = new PrefixHasher(challenge + ':');
    var next = 0;
    var step = function () {
      if (attempt !== self.attempt) return;
      var deadline = Date.now() + 12;
      do {
        for (var k = 0; k < 512; k++, next++) {
          if (leadingZeroBits(hasher.hash(String(next))) >= bits) {
            self.result = { challenge: challenge, solution: String(next) };
            self.show('passed');
            self.successCallbacks.forEach(function (cb) {
              cb();
            });
            return;
          }
        }
      } while (Date.now() < deadline);
      setTimeout(step, 0);
    };
    step();
  };

  window.initGeetest4 = function (config, handler) {
    var captcha = new Captcha(config || {});
    if (typeof handler === 'function') handler(captcha);
  };
  // For checks of the hash outside a page.
  window.initGeetest4.sha256Prefix = function (prefix, suffix) {
    return Array.prototype.slice.call(new PrefixHasher(prefix).hash(suffix), 0);
  };
})();
