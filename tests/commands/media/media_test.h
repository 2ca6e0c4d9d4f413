// The application on a stand-in internet with an empty keyring, and the pieces that stand-in image services answer
// with.
#pragma once

#include <gmock/gmock.h>

#include <filesystem>

#include "base/crypto.h"
#include "base/files.h"
#include "base/text.h"
#include "platform/process.h"
#include "support/keyring.h"
#include "support/stand_in_internet.h"
#include "support/test_app.h"

namespace orvanta::media {

using test::Args;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;
using Texts = std::vector<std::string>;

/// The first bytes of a file of that format, then filler up to `size`.
inline std::string picture(std::string_view format, size_t size = 96) {
  std::string bytes = format == "png"    ? std::string("\x89PNG\r\n\x1a\n", 8)
                      : format == "jpg"  ? std::string("\xFF\xD8\xFF\xE0", 4)
                      : format == "webp" ? std::string("RIFF\x10\0\0\0WEBPVP8 ", 16)
                      : format == "gif"  ? std::string("GIF89a")
                                         : std::string("BM");
  bytes.resize(std::max(size, bytes.size()), '\x07');
  return bytes;
}

inline test::HttpHandler answer_json(Json body) {
  return [=](const auto&, httplib::Response& response) { response.set_content(body.dump(), "application/json"); };
}

inline test::HttpHandler answer_bytes(std::string bytes, std::string type) {
  return [=](const auto&, httplib::Response& response) { response.set_content(bytes, type.c_str()); };
}

inline test::HttpHandler answer_status(int status, std::string body = "") {
  return [=](const auto&, httplib::Response& response) {
    response.status = status;
    response.set_content(body, "text/plain");
  };
}

/// What the desktop's keyring holds for the account, as the user's own tool reads it.
inline std::string keyring_secret(const std::string& account) {
  return run_process(
             {.program = "secret-tool", .args = {"lookup", "service", "com.orvanta.desktop", "username", account}})
      .out;
}

/// The files of the profile whose bytes contain `text`.
inline Texts profile_files_holding(const Path& home, std::string_view text) {
  Texts holding;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
    if (entry.is_regular_file() && contains(read_bytes(entry.path()), text)) holding.push_back(entry.path().string());
  }
  return holding;
}

class MediaTest : public testing::Test {
 protected:
  MediaTest() { test::use_empty_keyring(); }

  Json save(Json input) { return app.call("nerith_media_save_settings", {{"input", std::move(input)}}); }

  test::StandInInternet internet;
  test::TestApp app;
};

}  // namespace orvanta::media
