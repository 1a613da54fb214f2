// Host bridge: window.__TESSARO__ = { invoke, listen, unlisten }. Installed before any page
// script. Calls travel as {id, name, args} to the host world's relay (bridge_relay.js), which
// alone can reach the host; answers come back as {id, ok, value|error}.
(() => {
  if (window.__TESSARO__) return;
  const pending = new Map();
  const listeners = new Map();
  let nextId = 1;

  document.addEventListener('tessaro:answer', (event) => {
    let answer;
    try {
      answer = JSON.parse(event.detail);
    } catch {
      return;
    }
    const call = pending.get(answer.id);
    if (!call) return;
    pending.delete(answer.id);
    if (answer.ok) call.resolve(answer.value);
    else call.reject(answer.error);
  });

  function invoke(name, args) {
    if (typeof name !== 'string') return Promise.reject('operation name must be a string');
    const id = nextId++;
    let message;
    try {
      message = JSON.stringify({ id, name, args: args === undefined ? {} : args });
    } catch (error) {
      return Promise.reject(`arguments of \`${name}\` cannot be sent: ${error}`);
    }
    return new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject });
      document.dispatchEvent(new CustomEvent('tessaro:call', { detail: message }));
    });
  }

  function listen(event, handler) {
    if (typeof handler !== 'function') return Promise.reject('listen needs a handler function');
    return invoke('event.listen', { event, target: 'main' }).then((id) => {
      listeners.set(id, { event, handler });
      return id;
    });
  }

  function unlisten(id) {
    listeners.delete(id);
    return invoke('event.unlisten', { id }).then(() => undefined);
  }

  function emit(message) {
    for (const { event, handler } of Array.from(listeners.values())) {
      if (event !== message.event) continue;
      try {
        handler(message.payload);
      } catch (error) {
        console.error(error);
      }
    }
  }

  Object.defineProperty(window, '__TESSARO__', {
    value: Object.freeze({ invoke, listen, unlisten }),
    enumerable: true,
  });
  Object.defineProperty(window, '__TESSARO_INTERNAL__', { value: Object.freeze({ emit }) });
})();
