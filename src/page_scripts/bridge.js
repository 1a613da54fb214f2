// Host bridge: window.__TESSARO__ = { invoke, listen, unlisten }. Installed before any page
// script. Calls travel as {id, name, args}; answers come back as {id, ok, value|error}.
(() => {
  if (window.__TESSARO__) return;
  const channel = window.webkit.messageHandlers.tessaro;
  const listeners = new Map();
  let nextId = 1;

  function invoke(name, args) {
    if (typeof name !== 'string') return Promise.reject('operation name must be a string');
    let message;
    try {
      message = JSON.stringify({ id: nextId++, name, args: args === undefined ? {} : args });
    } catch (error) {
      return Promise.reject(`arguments of \`${name}\` cannot be sent: ${error}`);
    }
    return channel.postMessage(message).then(
      (text) => {
        const answer = JSON.parse(text);
        if (answer.ok) return answer.value;
        throw answer.error;
      },
      (error) => {
        throw error instanceof Error ? error.message : String(error);
      },
    );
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
