// Keychain items in the Secret Service, found by the attributes "service" and "account".
// Locked items and a locked default collection are reported as errors rather than unlocked:
// an unlock would raise a desktop prompt from a background task.
// Items are handled by their object paths: a read is two calls on the bus (search, then the
// secret of the item found), where item objects would need calls of their own for each item.

#define SECRET_API_SUBJECT_TO_CHANGE
#include <libsecret/secret.h>

#include <string>

#include "core/glib_support.h"
#include "core/owned.h"
#include "platform/linux/native.h"

namespace tt::platform {
namespace {

const SecretSchema kSchema = {
    "ai.morvik.tovarin.time.Secret",
    SECRET_SCHEMA_DONT_MATCH_NAME,
    {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
     {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
     {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

const char* const kLocked = "the keychain is locked";

// The object paths of the matching items, unlocked and locked apart.
struct Found {
  Owned<gchar*, g_strfreev> unlocked;
  Owned<gchar*, g_strfreev> locked;
};

bool any(gchar** paths) { return paths && paths[0]; }

class SecretServiceItem : public KeychainItem {
 public:
  SecretServiceItem(GObjectPtr<SecretService> service, std::string service_name, std::string account)
      : service_(std::move(service)), service_name_(std::move(service_name)), account_(std::move(account)) {}

  Result<std::optional<std::string>> read() override {
    Found found;
    if (auto searched = search(found); !searched) return searched.failure();
    if (!any(found.unlocked.get())) {
      if (any(found.locked.get())) return fail(kLocked);
      return std::optional<std::string>();
    }
    g_autoptr(GError) error = nullptr;
    g_autoptr(SecretValue) value =
        secret_service_get_secret_for_dbus_path_sync(service_.get(), found.unlocked.get()[0], nullptr, &error);
    if (!value) return error ? fail(error, "the stored value could not be read") : fail(kLocked);
    const gchar* text = secret_value_get_text(value);
    if (!text) return fail("the stored value is not text");
    return std::optional<std::string>(text);
  }

  Status write(const std::string& secret) override {
    g_autoptr(GError) error = nullptr;
    g_autoptr(SecretCollection) collection = secret_collection_for_alias_sync(
        service_.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    if (error) return fail(error, "the default collection could not be opened");
    if (collection && secret_collection_get_locked(collection)) return fail(kLocked);
    g_autoptr(GHashTable) attributes = new_attributes();
    g_autoptr(SecretValue) value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()),
                                                    "text/plain");
    std::string label = service_name_ + " " + account_;
    gboolean stored = secret_service_store_sync(service_.get(), &kSchema, attributes,
                                                SECRET_COLLECTION_DEFAULT, label.c_str(), value,
                                                nullptr, &error);
    if (!stored) return fail(error, "the item could not be stored");
    return {};
  }

  Status remove() override {
    Found found;
    if (auto searched = search(found); !searched) return searched.failure();
    for (gchar** list : {found.unlocked.get(), found.locked.get()}) {
      for (gchar** path = list; path && *path; ++path) {
        g_autoptr(GError) error = nullptr;
        if (!secret_service_delete_item_dbus_path_sync(service_.get(), *path, nullptr, &error)) {
          return fail(error, "the item could not be removed");
        }
      }
    }
    return {};
  }

 private:
  GHashTable* new_attributes() const {
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("service"),
                        const_cast<char*>(service_name_.c_str()));
    g_hash_table_insert(attributes, const_cast<char*>("account"),
                        const_cast<char*>(account_.c_str()));
    return attributes;
  }

  Status search(Found& found) const {
    g_autoptr(GError) error = nullptr;
    g_autoptr(GHashTable) attributes = new_attributes();
    gchar** unlocked = nullptr;
    gchar** locked = nullptr;
    const gboolean searched = secret_service_search_for_dbus_paths_sync(
        service_.get(), &kSchema, attributes, nullptr, &unlocked, &locked, &error);
    found.unlocked.reset(unlocked);
    found.locked.reset(locked);
    if (!searched) return fail(error, "the keychain could not be searched");
    return {};
  }

  GObjectPtr<SecretService> service_;
  std::string service_name_;
  std::string account_;
};

class SecretServiceKeychain : public Keychain {
 public:
  Result<std::unique_ptr<KeychainItem>> item(const std::string& service,
                                             const std::string& account) override {
    g_autoptr(GError) error = nullptr;
    GObjectPtr<SecretService> connection(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error));
    if (!connection) return fail(error, "the Secret Service could not be reached");
    return std::unique_ptr<KeychainItem>(
        std::make_unique<SecretServiceItem>(std::move(connection), service, account));
  }
};

}  // namespace

std::shared_ptr<Keychain> native::secret_service_keychain() {
  return std::make_shared<SecretServiceKeychain>();
}

}  // namespace tt::platform
