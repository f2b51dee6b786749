// The keychain in a real Secret Service: run by with_keyring.sh on a private session bus with
// an unlocked keyring, and once with no session bus at all.

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include "platform/linux/native.h"
#include "src/auth/sign_in.h"

namespace tt::auth {
namespace {

std::unique_ptr<platform::KeychainItem> open_item(const std::string& account) {
  auto item = platform::native::secret_service_keychain()->item(kKeychainService, account);
  EXPECT_TRUE(item.ok()) << item.error();
  return item ? std::move(*item) : nullptr;
}

std::shared_ptr<SignIn> real_sign_in() {
  Options options;
  options.keychain = platform::native::secret_service_keychain();
  return SignIn::create(options);
}

TEST(SecretService, StoresReplacesReadsAndRemoves) {
  auto item = open_item(kKeychainAccount);
  auto neighbour = open_item("another_account");
  ASSERT_TRUE(item && neighbour);

  auto nothing = item->read();
  ASSERT_TRUE(nothing.ok()) << nothing.error();
  EXPECT_FALSE(nothing->has_value());
  EXPECT_TRUE(item->remove().ok()) << "removing a missing item succeeds";

  ASSERT_TRUE(item->write("rt-1").ok());
  ASSERT_TRUE(neighbour->write("other").ok());
  ASSERT_TRUE(item->write("rt-2 \xC3\xA9").ok());
  EXPECT_EQ(*item->read(), "rt-2 \xC3\xA9");
  EXPECT_EQ(*open_item(kKeychainAccount)->read(), "rt-2 \xC3\xA9") << "a second handle sees the item";

  ASSERT_TRUE(item->remove().ok());
  EXPECT_FALSE(item->read()->has_value());
  EXPECT_EQ(*neighbour->read(), "other");
  ASSERT_TRUE(neighbour->remove().ok());
}

TEST(SecretService, SignInStateFollowsTheStoredItem) {
  auto sign_in = real_sign_in();
  EXPECT_FALSE(sign_in->has_session());
  ASSERT_TRUE(open_item(kKeychainAccount)->write("rt").ok());
  EXPECT_TRUE(sign_in->has_session());
  ASSERT_TRUE(open_item(kKeychainAccount)->remove().ok());
  EXPECT_FALSE(sign_in->has_session());
}

// Runs last in this program: the keyring stays locked afterwards.
TEST(SecretService, LockedKeyringIsAnErrorNotAPrompt) {
  ASSERT_TRUE(open_item(kKeychainAccount)->write("rt").ok());
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error);
  ASSERT_NE(service, nullptr);
  GList* collections = secret_service_get_collections(service);
  ASSERT_GE(secret_service_lock_sync(service, collections, nullptr, nullptr, &error), 0);
  g_list_free_full(collections, g_object_unref);
  g_object_unref(service);

  auto item = open_item(kKeychainAccount);
  auto read = item->read();
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error(), "the keychain is locked");
  EXPECT_EQ(item->write("rt-2").error(), "the keychain is locked");
  EXPECT_FALSE(item->remove().ok());

  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(real_sign_in()->has_session());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "keychain read failed, treating as signed out: the keychain is locked\n");
}

TEST(NoSecretService, NoKeychainMeansSignedOut) {
  auto item = platform::native::secret_service_keychain()->item(kKeychainService, kKeychainAccount);
  ASSERT_FALSE(item.ok());
  EXPECT_FALSE(item.error().empty());
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(real_sign_in()->has_session());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "keychain read failed, treating as signed out: No OS keychain available: " + item.error() + "\n");
}

}  // namespace
}  // namespace tt::auth
