#include "platform/fake/keychain_fake.h"

namespace tt::platform::fake {

class FakeKeychainItem : public KeychainItem {
 public:
  FakeKeychainItem(FakeKeychain& keychain, FakeKeychain::Key key)
      : keychain_(keychain), key_(std::move(key)) {}

  Result<std::optional<std::string>> read() override {
    std::lock_guard lock(keychain_.mutex_);
    if (keychain_.item_error_) return fail(*keychain_.item_error_);
    auto it = keychain_.items_.find(key_);
    if (it == keychain_.items_.end()) return std::optional<std::string>();
    return std::optional<std::string>(it->second);
  }

  Status write(const std::string& secret) override {
    std::lock_guard lock(keychain_.mutex_);
    if (keychain_.item_error_) return fail(*keychain_.item_error_);
    keychain_.items_[key_] = secret;
    return {};
  }

  Status remove() override {
    std::lock_guard lock(keychain_.mutex_);
    if (keychain_.item_error_) return fail(*keychain_.item_error_);
    keychain_.items_.erase(key_);
    return {};
  }

 private:
  FakeKeychain& keychain_;
  FakeKeychain::Key key_;
};

void FakeKeychain::store(const std::string& service, const std::string& account,
                         std::string value) {
  std::lock_guard lock(mutex_);
  items_[{service, account}] = std::move(value);
}

void FakeKeychain::clear() {
  std::lock_guard lock(mutex_);
  items_.clear();
}

void FakeKeychain::break_items(std::string message) {
  std::lock_guard lock(mutex_);
  item_error_ = std::move(message);
}

void FakeKeychain::remove_keychain(std::string message) {
  std::lock_guard lock(mutex_);
  keychain_error_ = std::move(message);
}

void FakeKeychain::repair() {
  std::lock_guard lock(mutex_);
  item_error_.reset();
  keychain_error_.reset();
}

std::optional<std::string> FakeKeychain::value(const std::string& service,
                                               const std::string& account) const {
  std::lock_guard lock(mutex_);
  auto it = items_.find({service, account});
  if (it == items_.end()) return std::nullopt;
  return it->second;
}

Result<std::unique_ptr<KeychainItem>> FakeKeychain::item(const std::string& service,
                                                         const std::string& account) {
  std::lock_guard lock(mutex_);
  if (keychain_error_) return fail(*keychain_error_);
  return std::unique_ptr<KeychainItem>(std::make_unique<FakeKeychainItem>(*this, Key{service, account}));
}

}  // namespace tt::platform::fake
