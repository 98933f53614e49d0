// A file that is seen only when it is whole: made in its folder without a name (O_TMPFILE)
// and named only once complete, so that no end of the program, not even SIGKILL, leaves a
// part of it behind. Where the file system makes no unnamed files it has a hidden name of
// its own meanwhile, which the destructor removes, and so does every signal that ends the
// program and can be caught, before it ends the program as it would have without us.
#pragma once

#include <string>

namespace host {

class NewFile {
 public:
  enum class Naming {
    unnamed_where_possible,
    hidden_name,  // as where the file system makes no unnamed files
  };

  NewFile() = default;
  ~NewFile();  // closes it; a file that took no name is gone
  NewFile(NewFile&& other) noexcept;
  NewFile& operator=(NewFile&&) = delete;

  // Makes the file in `folder` (empty: the current folder; else ending in '/'), open for
  // reading and writing (O_CLOEXEC), with the mode that any new file of the user gets.
  // `hidden` begins its name meanwhile where it needs one (".zanprint."). Gives back 0 or
  // the errno of what failed.
  int create(const std::string& folder, const std::string& hidden,
             Naming naming = Naming::unnamed_where_possible);
  int fd() const { return fd_; }
  // The name that the file has meanwhile; empty while it has none.
  const std::string& hidden_path() const { return hidden_path_; }

  // Gives the complete file the name `name` in its folder, which must be free: 0, EEXIST
  // when the name is taken, or another errno.
  int take_free_name(const std::string& name);
  // Gives it the name `name` in place of the file of that name, in one step: a reader sees
  // the old file or the new one, never a part. 0 or the errno.
  int take_place_of(const std::string& name);

 private:
  int link_hidden(const std::string& folder);

  int fd_ = -1;
  std::string folder_;
  std::string hidden_;
  std::string hidden_path_;
};

}  // namespace host
