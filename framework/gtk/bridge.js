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
})();
