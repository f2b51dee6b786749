#pragma once
// In-memory keychain for tests, in one of four states: an item holds a value, no item is
// stored, every item operation fails, or there is no keychain at all.

#include <map>
#include <mutex>
#include <utility>

#include "platform/keychain.h"

namespace tt::platform::fake {

class FakeKeychain : public Keychain {
 public:
  // Value state for (service, account); other items keep theirs.
  void store(const std::string& service, const std::string& account, std::string value);
  // Missing state: no item is stored.
  void clear();
  // Error state: every read, write and removal fails with `message`.
  void break_items(std::string message);
  // No keychain: opening any item fails with `message`.
  void remove_keychain(std::string message);
  // Back to a working keychain, items as they were.
  void repair();

  std::optional<std::string> value(const std::string& service, const std::string& account) const;

  Result<std::unique_ptr<KeychainItem>> item(const std::string& service,
                                             const std::string& account) override;

 private:
  friend class FakeKeychainItem;
  using Key = std::pair<std::string, std::string>;

  mutable std::mutex mutex_;
  std::map<Key, std::string> items_;
  std::optional<std::string> item_error_;
  std::optional<std::string> keychain_error_;
};

}  // namespace tt::platform::fake
