(function () {
  'use strict';
  if (window.nativeBridge) return;
  var channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tt;
  var listeners = new Map();
  var nextId = 1;

  function invoke(command, args) {
    return new Promise(function (resolve, reject) {
      if (typeof command !== 'string') {
        reject('The command name must be a text.');
        return;
      }
      var sent;
      try {
        sent = channel.postMessage(JSON.stringify({ id: nextId++, cmd: command, args: args === undefined ? {} : args }));
      } catch (error) {
        reject(String(error));
        return;
      }
      // The native side answers with the JSON text [ok, payload].
      sent.then(
        function (answer) {
          try {
            var read = JSON.parse(answer);
            if (read[0] === true) resolve(read[1]);
            else reject(read[1]);
          } catch (error) {
            reject(String(error));
          }
        },
        function (error) {
          reject(String(error && error.message !== undefined ? error.message : error));
        },
      );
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
    // The payload comes as its JSON text.
    event: function (event, payloadText) {
      var forEvent = listeners.get(event);
      if (!forEvent) return;
      var payload = JSON.parse(payloadText);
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
