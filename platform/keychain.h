#pragma once
// The user's keychain: generic-password items named by service and account.

#include <memory>
#include <optional>
#include <string>

#include "core/result.h"

namespace tt::platform {

// One item of the keychain. Every call goes to the keychain; nothing is cached.
class KeychainItem {
 public:
  virtual ~KeychainItem() = default;
  // The stored secret, or nullopt when no item is stored; fails when the keychain cannot answer
  // (locked, unreachable, unreadable value).
  virtual Result<std::optional<std::string>> read() = 0;
  // Stores `secret`, replacing any value the item held.
  virtual Status write(const std::string& secret) = 0;
  // Removes the item; removing an item that is not stored succeeds.
  virtual Status remove() = 0;
};

class Keychain {
 public:
  virtual ~Keychain() = default;
  // Opens the item (service, account); fails with the keychain's own text when there is no
  // keychain to talk to.
  virtual Result<std::unique_ptr<KeychainItem>> item(const std::string& service,
                                                     const std::string& account) = 0;
};

}  // namespace tt::platform
