// A real capture under Xvfb: the written file is a JPEG of half the display's size.

#include <gtest/gtest.h>

#include "platform/linux/native.h"
#include "src/shot/shot.h"
#include "tests/shot/jpeg_reader.h"
#include "tests/watch/fixture.h"
#include "tests/watch/x_session.h"

namespace tt::shot {
namespace {

TEST(ScreenCaptureOnX, WritesAHalfSizeJpegThatDecodes) {
  testing::XServer server;
  ASSERT_TRUE(server.up());
  ASSERT_TRUE(server.start_window_manager());
  testing::ChildWindow window({std::string("paint\0Paint\0", 12), "paint", 0x336699, 40, 40, 400, 300});
  auto dir = testing::fresh_temp_dir("shot-x11");
  auto name = capture(dir, platform::native::capture_front_display);
  ASSERT_TRUE(name.ok()) << name.error();
  EXPECT_EQ(testing::decode_jpeg(dir / *name), (std::pair<int, int>{640, 400}));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tt::shot
