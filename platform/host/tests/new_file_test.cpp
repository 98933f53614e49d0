#include "platform/host/new_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/host/write_all.h"
#include "tests/support/temp_folder.h"

namespace {

using host::NewFile;
using test_support::TempFolder;

struct NamingCase {
  const char* what;
  NewFile::Naming naming;
};
constexpr NamingCase kNamings[] = {{"unnamed", NewFile::Naming::unnamed_where_possible},
                                   {"hidden name", NewFile::Naming::hidden_name}};

std::string folder_of(const TempFolder& dir) {
  return dir.path().string() + "/";
}

TEST(NewFile, IsSeenOnlyWhenWholeAndTakesOnlyAFreeNameOrAPlaceInOneStep) {
  const mode_t mask = umask(022);
  for (const NamingCase& c : kNamings) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    dir.write("alt", "old");
    {
      NewFile file;
      ASSERT_EQ(file.create(folder_of(dir), ".x.", c.naming), 0);
      ASSERT_EQ(host::write_all(file.fd(), "neu"), 0);
      if (c.naming == NewFile::Naming::hidden_name) {
        ASSERT_EQ(dir.names().size(), 2u);
        EXPECT_EQ(file.hidden_path().rfind(folder_of(dir) + ".x.", 0), 0u) << file.hidden_path();
      } else {
        EXPECT_EQ(dir.names(), std::vector<std::string>{"alt"});
      }
      EXPECT_EQ(file.take_free_name(dir.file("alt")), EEXIST);
      EXPECT_EQ(dir.read("alt"), "old");
      ASSERT_EQ(file.take_free_name(dir.file("neu")), 0);
      struct stat st {};
      ASSERT_EQ(stat(dir.file("neu").c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0644u) << "the mode of any new file";
    }
    EXPECT_EQ(dir.read("neu"), "neu");
    {
      NewFile file;
      ASSERT_EQ(file.create(folder_of(dir), ".x.", c.naming), 0);
      ASSERT_EQ(host::write_all(file.fd(), "ersetzt"), 0);
      ASSERT_EQ(file.take_place_of(dir.file("alt")), 0);
    }
    EXPECT_EQ(dir.read("alt"), "ersetzt");
    {
      NewFile dropped;
      ASSERT_EQ(dropped.create(folder_of(dir), ".x.", c.naming), 0);
      ASSERT_EQ(host::write_all(dropped.fd(), "halb"), 0);
    }
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"alt", "neu"})) << "a file that took no name is gone";
    EXPECT_EQ(NewFile().create(dir.file("fehlt/"), ".x.", c.naming), ENOENT);
  }
  umask(mask);
}

// How a child ends that has a file half made.
enum class End { raised, kernel_timer, killed };

// A child that makes a file in `dir`, writes half of it and is ended by `signo`: the
// signal it ended by.
int end_child_with_half_a_file(const TempFolder& dir, NewFile::Naming naming, int signo, End end) {
  const pid_t child = fork();
  if (child == 0) {
    NewFile file;
    if (file.create(folder_of(dir), ".x.", naming) != 0 || host::write_all(file.fd(), "halb") != 0) _exit(90);
    switch (end) {
      case End::raised: raise(signo); break;
      case End::kernel_timer: {
        // SIGALRM with si_code SI_KERNEL, as an alarm() carried across exec sends it.
        itimerval timer{};
        timer.it_value.tv_usec = 1000;
        setitimer(ITIMER_REAL, &timer, nullptr);
        for (;;) pause();
      }
      case End::killed: kill(getpid(), SIGKILL); break;
    }
    _exit(91);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFSIGNALED(status) ? WTERMSIG(status) : 1000 + WEXITSTATUS(status);
}

TEST(NewFile, NoSignalThatEndsTheProgramLeavesAPartBehind) {
  struct Case {
    int signo;
    End end;
  };
  const Case cases[] = {{SIGTERM, End::raised},      {SIGHUP, End::raised},       {SIGINT, End::raised},
                        {SIGUSR1, End::raised},      {SIGALRM, End::raised},      {SIGXCPU, End::raised},
                        {SIGRTMIN + 2, End::raised}, {SIGALRM, End::kernel_timer}};
  for (const NamingCase& n : kNamings) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(n.what) + ", signal " + std::to_string(c.signo));
      TempFolder dir;
      EXPECT_EQ(end_child_with_half_a_file(dir, n.naming, c.signo, c.end), c.signo);
      EXPECT_TRUE(dir.names().empty());
    }
  }
  // SIGKILL cannot be caught: only an unnamed file is sure to go with the program.
  TempFolder dir;
  EXPECT_EQ(end_child_with_half_a_file(dir, NewFile::Naming::unnamed_where_possible, SIGKILL, End::killed),
            SIGKILL);
  EXPECT_TRUE(dir.names().empty());
}

}  // namespace
