/*
 * Runs all tests, after setting up broken-pipe handling and isolation from the desktop.
 */
#include <gmock/gmock.h>

#include "platform/signals.h"
#include "support/profile.h"

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  orvanta::ignore_broken_pipes();
  orvanta::test::isolate_from_desktop();
  return RUN_ALL_TESTS();
}
