/*
 * Checks how application and user folders follow the XDG settings, and how secrets behave with no
 * keyring and with an empty one.
 */
#include <gtest/gtest.h>

#include "platform/credentials.h"
#include "platform/folders.h"
#include "support/checks.h"
#include "support/keyring.h"
#include "support/profile.h"

namespace orvanta::test {
namespace {

TEST(Folders, FollowXdgAndLeaveOutTheHomeFolderItself) {
  const TempProfile profile;
  const ScopedEnv relative("XDG_DATA_HOME", "relative/is/ignored");
  // `$HOME/` names the home folder itself, so the desktop counts as not set; downloads has no
  // entry and gives the same empty result.
  put_file(profile.home() / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\nXDG_DESKTOP_DIR=\"$HOME/\"\n");
  EXPECT_EQ(app_data_dir(), profile.home() / ".local/share/com.orvanta.desktop");
  EXPECT_EQ(user_folder(UserFolder::documents), profile.home() / "文档");
  EXPECT_EQ(user_folder(UserFolder::desktop), std::nullopt);
  EXPECT_EQ(user_folder(UserFolder::downloads), std::nullopt);
}

TEST(Credentials, WithoutAServiceNothingIsFoundAndNothingIsStored) {
  const TempProfile profile;
  EXPECT_EQ(read_secret("account"), std::nullopt);
  EXPECT_NO_THROW(delete_secret("account"));
  EXPECT_THROW(store_secret("account", "secret"), Error);
  // The refused store must not fall back to writing the secret into a file.
  EXPECT_TRUE(list_dir(profile.home()).empty());
}

TEST(Credentials, AreKeptApartByAccount) {
  use_empty_keyring();
  store_secret("first", "old");
  store_secret("first", "密钥");
  store_secret("second", "other");
  delete_secret("second");
  // Deleting a secret that is already gone must not throw.
  delete_secret("second");
  EXPECT_EQ(read_secret("first"), "密钥");
  EXPECT_EQ(read_secret("second"), std::nullopt);
}

}  // namespace
}  // namespace orvanta::test
