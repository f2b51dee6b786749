#include "framework/run.h"

#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "framework/gtk/gtk_app.h"

namespace tt::fw {

namespace {

using gtk::GtkApp;

std::string working_directory() {
  std::error_code error;
  auto path = std::filesystem::current_path(error);
  return error ? std::string() : path.string();
}

// Hands the launch over to a running instance; true when one answered.
bool hand_over(const std::filesystem::path& socket_path, const std::vector<std::string>& args) {
  GSocketAddress* address = g_unix_socket_address_new(socket_path.c_str());
  GSocketClient* client = g_socket_client_new();
  GSocketConnection* connection = g_socket_client_connect(client, G_SOCKET_CONNECTABLE(address), nullptr, nullptr);
  bool handed = false;
  if (connection) {
    std::string message = encode_second_launch({working_directory(), args});
    GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
    handed = g_output_stream_write_all(out, message.data(), message.size(), nullptr, nullptr, nullptr) &&
             g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    g_object_unref(connection);
  }
  g_object_unref(client);
  g_object_unref(address);
  return handed;
}

// The running instance's end of the socket. The socket is the user's alone (mode 0600, peers
// checked by uid), and a stale file is only removed when it is a socket owned by this user.
class SingleInstance {
 public:
  SingleInstance(GtkApp& app, std::filesystem::path path, std::function<void(const SecondLaunch&)> on_launch)
      : app_(app), path_(std::move(path)), on_launch_(std::move(on_launch)) {}

  ~SingleInstance() {
    if (service_) {
      g_socket_service_stop(service_);
      g_object_unref(service_);
      ::unlink(path_.c_str());
    }
  }

  void listen() {
    struct stat info{};
    if (::lstat(path_.c_str(), &info) == 0) {
      if (!S_ISSOCK(info.st_mode) || info.st_uid != ::getuid()) {
        std::fprintf(stderr, "single instance: %s is not this user's socket; running without it\n", path_.c_str());
        return;
      }
      ::unlink(path_.c_str());
    }
    service_ = g_socket_service_new();
    GSocketAddress* address = g_unix_socket_address_new(path_.c_str());
    mode_t old_mask = ::umask(0077);
    GError* error = nullptr;
    bool added = g_socket_listener_add_address(G_SOCKET_LISTENER(service_), address, G_SOCKET_TYPE_STREAM,
                                               G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, &error);
    ::umask(old_mask);
    g_object_unref(address);
    if (!added) {
      std::fprintf(stderr, "single instance: could not listen on %s: %s\n", path_.c_str(), error->message);
      g_clear_error(&error);
      g_object_unref(service_);
      service_ = nullptr;
      return;
    }
    g_signal_connect(service_, "incoming", G_CALLBACK(&SingleInstance::on_incoming), this);
    g_socket_service_start(service_);
  }

 private:
  struct Reader {
    SingleInstance* owner;
    GSocketConnection* connection;
    std::string message;
    char buffer[4096];
  };

  static gboolean on_incoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer self) {
    GCredentials* peer = g_socket_get_credentials(g_socket_connection_get_socket(connection), nullptr);
    bool same_user = peer && g_credentials_get_unix_user(peer, nullptr) == ::getuid();
    if (peer) g_object_unref(peer);
    if (!same_user) return TRUE;  // dropped: another user's process
    auto* reader = new Reader{static_cast<SingleInstance*>(self), G_SOCKET_CONNECTION(g_object_ref(connection)), {}, {}};
    read_more(reader);
    return TRUE;
  }

  static void read_more(Reader* reader) {
    GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(reader->connection));
    g_input_stream_read_async(in, reader->buffer, sizeof reader->buffer, G_PRIORITY_DEFAULT, nullptr, &SingleInstance::on_read, reader);
  }

  static void on_read(GObject* stream, GAsyncResult* result, gpointer data) {
    auto* reader = static_cast<Reader*>(data);
    gssize n = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, nullptr);
    if (n > 0 && reader->message.size() < (1u << 20)) {
      reader->message.append(reader->buffer, static_cast<std::size_t>(n));
      read_more(reader);
      return;
    }
    auto launch = decode_second_launch(reader->message);
    if (launch) reader->owner->on_launch_(*launch);
    else std::fprintf(stderr, "single instance: dropped a malformed second-launch message\n");
    g_object_unref(reader->connection);
    delete reader;
  }

  GtkApp& app_;
  std::filesystem::path path_;
  std::function<void(const SecondLaunch&)> on_launch_;
  GSocketService* service_ = nullptr;
};

}  // namespace

int run(AppBuilder builder) {
  auto socket_path = single_instance_socket(builder.context.info.identifier);
  if (hand_over(socket_path, builder.args)) return 0;

  gdk_set_allowed_backends("x11");
  int argc = 0;
  char** argv = nullptr;
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "error while running the application: no X11 display\n");
    return 1;
  }
  g_set_prgname(builder.context.info.identifier.c_str());
  g_set_application_name(builder.context.info.name.c_str());

  GtkApp app(builder.context, builder.automation, builder.args,
             {builder.commands, builder.window_events, builder.exit_requested});
  app.set_crash_reporter(builder.crash_reporter);
  SingleInstance single(app, socket_path, [&app, &builder](const SecondLaunch& launch) {
    if (builder.second_instance) builder.second_instance(app, launch);
    app.open_urls(launch.args);
  });
  single.listen();

  for (int signal : {SIGTERM, SIGINT})
    g_unix_signal_add(signal, [](gpointer self) -> gboolean {
      static_cast<GtkApp*>(self)->request_exit(0);
      return G_SOURCE_CONTINUE;
    }, &app);

  GtkSettings* settings = gtk_settings_get_default();
  auto theme_changed = +[](GObject*, GParamSpec*, gpointer self) {
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    static_cast<GtkApp*>(self)->theme_changed(dark ? Theme::Dark : Theme::Light);
  };
  g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(theme_changed), &app);
  g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(theme_changed), &app);

  for (const auto& options : builder.context.windows) {
    auto created = app.create_window(options);
    if (!created) std::fprintf(stderr, "could not create the window %s: %s\n", options.label.c_str(), created.error().c_str());
  }
  int status = 0;
  bool setup_failed = false;
  app.post([&] {
    if (!builder.setup) return;
    auto ready = builder.setup(app);
    if (ready) return;
    std::fprintf(stderr, "Failed to setup app: error encountered during setup hook: %s\n", ready.error().c_str());
    setup_failed = true;
    gtk_main_quit();
  });
  status = app.run_loop();
  return setup_failed ? 1 : status;
}

}  // namespace tt::fw
