#include "platform/host/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

namespace {

TEST(WriteAll, WritesEveryByteOrSaysWhyNot) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_EQ(host::write_all(ends[1], "hallo"), 0);
  char back[8] = {};
  EXPECT_EQ(read(ends[0], back, sizeof back), 5);
  EXPECT_STREQ(back, "hallo");
  // The reading end takes no writing.
  EXPECT_EQ(host::write_all(ends[0], "x"), EBADF);
  close(ends[0]);
  close(ends[1]);

  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  EXPECT_EQ(host::write_all(full, "abc"), ENOSPC);
  close(full);
}

TEST(WriteAll, WaitsForRoomOnANonBlockingHandle) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_NONBLOCK), 0);
  // Far more than a pipe holds: the writer must wait for the reader more than once.
  const std::string bytes(1 << 20, 'x');
  std::size_t got = 0;
  std::thread reader([&] {
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(ends[0], buffer, sizeof buffer);
      if (n == 0) return;
      if (n > 0) got += static_cast<std::size_t>(n);
      if (n < 0 && errno != EAGAIN) return;
      if (n < 0) usleep(100);
    }
  });
  const int error = host::write_all(ends[1], bytes);
  close(ends[1]);
  reader.join();
  close(ends[0]);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(got, bytes.size());
}

}  // namespace
