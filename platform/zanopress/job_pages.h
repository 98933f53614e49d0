// A print job laid out once to know its pages, and then again page by page or line by
// line as a tool needs them: all that is kept between the passes is where each page
// starts, so that a job of a million lines takes no more memory than a short one.
#pragma once

#include <string>
#include <vector>

#include "platform/zanopress/job_reader.h"
#include "platform/zanopress/layout.h"

namespace zanopress {

class JobPages {
 public:
  // Lays the whole job out once. `reader` and `when` must outlive this object.
  JobPages(JobReader& reader, const PrintTime& when);

  int count() const { return static_cast<int>(starts_.size()); }
  // The heading on page 1 (CP437), empty when there is none.
  const std::string& heading() const { return heading_; }
  // The errno of a failed read, or 0; when a read fails the job ends there.
  int error() const { return reader_.error(); }

  // Page `index` (0-based, below count()), laid out again.
  Page page(int index);
  // Lays the whole job out again, handing each line to `sink`.
  void each_line(LineSink& sink);

 private:
  // Lays the job out from `start` until its end or until `sink` has enough.
  void lay_out_from(const PageStart& start, LineSink& sink);

  JobReader& reader_;
  const PrintTime& when_;
  std::vector<PageStart> starts_;
  std::string heading_;
};

}  // namespace zanopress
