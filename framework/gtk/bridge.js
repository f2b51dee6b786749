(function () {
  'use strict';
  if (window.nativeBridge) return;
  // The page channel gives the application's own pages this function: post(text, done) calls
  // done(answer) with the native side's answer, or done(null, error).
  var post = window.__ttPost;
  var listeners = new Map();
  var nextId = 1;

  function invoke(command, args) {
    return new Promise(function (resolve, reject) {
      if (typeof command !== 'string') {
        reject('The command name must be a text.');
        return;
      }
      // The native side answers with the JSON text [ok, payload].
      function done(answer, error) {
        if (typeof answer !== 'string') {
          reject(String(error));
          return;
        }
        try {
          var read = JSON.parse(answer);
          if (read[0] === true) resolve(read[1]);
          else reject(read[1]);
        } catch (parseError) {
          reject(String(parseError));
        }
      }
      try {
        post(JSON.stringify({ id: nextId++, cmd: command, args: args === undefined ? {} : args }), done);
      } catch (error) {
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
