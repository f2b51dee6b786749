(function () {
  'use strict';
  if (window.nativeBridge) return;
  var channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tt;
  var pending = new Map();
  var listeners = new Map();
  var nextId = 1;

  function post(message) {
    channel.postMessage(JSON.stringify(message));
  }

  function invoke(command, args) {
    return new Promise(function (resolve, reject) {
      if (typeof command !== 'string') {
        reject('The command name must be a text.');
        return;
      }
      var id = nextId++;
      pending.set(id, { resolve: resolve, reject: reject });
      try {
        post({ id: id, cmd: command, args: args === undefined ? {} : args });
      } catch (error) {
        pending.delete(id);
        reject(String(error));
      }
    });
  }

  function listen(event, callback) {
    return invoke('fw:event.listen', { event: event }).then(function (id) {
      var forEvent = listeners.get(event);
      if (!forEvent) listeners.set(event, (forEvent = new Map()));
      forEvent.set(id, callback);
      return function unlisten() {
        var current = listeners.get(event);
        if (!current || !current.delete(id)) return Promise.resolve();
        return invoke('fw:event.unlisten', { event: event, id: id });
      };
    });
  }

  var native = {
    reply: function (id, ok, payload) {
      var call = pending.get(id);
      if (!call) return;
      pending.delete(id);
      if (ok) call.resolve(payload);
      else call.reject(payload);
    },
    event: function (event, payload) {
      var forEvent = listeners.get(event);
      if (!forEvent) return;
      Array.from(forEvent.values()).forEach(function (callback) {
        try {
          callback({ event: event, payload: payload });
        } catch (error) {
          setTimeout(function () { throw error; });
        }
      });
    },
  };
  Object.defineProperty(window, '__ttNative', { value: Object.freeze(native) });
  Object.defineProperty(window, 'nativeBridge', {
    value: Object.freeze({
      invoke: invoke,
      listen: listen,
      emit: function (event, payload) {
        return invoke('fw:event.emit', { event: event, payload: payload === undefined ? null : payload });
      },
      emitTo: function (label, event, payload) {
        return invoke('fw:event.emit_to', { target: label, event: event, payload: payload === undefined ? null : payload });
      },
      assetUrl: function (path) {
        return 'asset://localhost/' + encodeURIComponent(path);
      },
    }),
  });

  // Error forwarding: uncaught errors and unhandled rejections go to the crash reporter, quietly.
  function frames(stack) {
    return String(stack || '')
      .split('\n')
      .map(function (line) {
        var match = /^(.*?)@(.*):(\d+):(\d+)$/.exec(line.trim());
        return match
          ? { function: match[1] || '?', filename: match[2], lineno: Number(match[3]), colno: Number(match[4]) }
          : null;
      })
      .filter(Boolean)
      .reverse();
  }
  function forward(type, value, stack, mechanism) {
    var exception = { type: type, value: value, mechanism: { type: mechanism, handled: false } };
    var list = frames(stack);
    if (list.length) exception.stacktrace = { frames: list };
    invoke('fw:crash.envelope', {
      envelope: { exception: { values: [exception] }, tags: { page: location.pathname + location.search } },
    }).catch(function () {});
  }
  window.addEventListener('error', function (event) {
    var error = event.error;
    forward(error && error.name ? error.name : 'Error', error && error.message ? error.message : String(event.message),
            error && error.stack, 'onerror');
  });
  window.addEventListener('unhandledrejection', function (event) {
    var reason = event.reason;
    var isError = reason instanceof Error;
    forward(isError ? reason.name : 'UnhandledRejection', isError ? reason.message : String(reason),
            isError ? reason.stack : '', 'onunhandledrejection');
  });
})();
