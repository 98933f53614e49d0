// A print job laid out once to know its pages, and then again page by page or line by
// line as a tool needs them: all that is kept between the passes is where each page
// starts, so that a job of a million lines takes no more memory than a short one.
//
// The pass that counts the pages may run all at once (zanprint needs the count before it
// prints a footer) or a little at a time (zanview shows page 1 at once and counts on
// while it waits for keys).
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "platform/zanopress/job_reader.h"
#include "platform/zanopress/layout.h"

namespace zanopress {

class JobPages {
 public:
  enum class Counting { at_once, later };
  // What the count keeps: where every page starts, for a tool that shows any page
  // (zanview), or where the first does, for one that lays the pages out in order from
  // there (zanprint; a page's start takes some 24 bytes, 400 KB for a million lines).
  enum class Starts { every_page, first_only };
  // Source lines in one step of counting later: about a millisecond.
  static constexpr std::size_t kCountStep = 4096;

  // With Counting::at_once lays the whole job out once; with Counting::later nothing yet.
  // `reader` and `when` must outlive this object.
  JobPages(JobReader& reader, const PrintTime& when, Counting counting = Counting::at_once,
           Starts starts = Starts::every_page);
  ~JobPages();
  JobPages(const JobPages&) = delete;
  JobPages& operator=(const JobPages&) = delete;

  // Whether all pages are counted.
  bool counted() const { return !counter_; }
  // Counts on through at most `lines` source lines; true once all pages are counted.
  bool count_on(std::size_t lines);
  // Counts on until page `index` (0-based) is known or all are counted; whether it exists.
  bool has_page(int index);
  // The pages: all of them once counted(), else those known so far (at least one).
  int count() const { return static_cast<int>(starts_.size()) + dropped_; }
  // The heading on page 1 (CP437), empty when there is none; known once counted().
  const std::string& heading() const { return heading_; }
  // The errno of a failed read, or 0; when a read fails the job ends there.
  int error() const { return error_ ? error_ : reader_.error(); }

  // Page `index` (0-based, below count(); with Starts::first_only 0), laid out again.
  Page page(int index);
  // Lays the whole job out again, handing each line to `sink`.
  void each_line(LineSink& sink);

 private:
  class NoSink : public LineSink {
   public:
    bool place(int, const Line&) override { return true; }
  };

  // Lays the job out from `start` until its end or until `sink` has enough.
  void lay_out_from(const PageStart& start, LineSink& sink);

  JobReader& reader_;
  const PrintTime& when_;
  // A deque, which grows without copying: a million lines make some 17 000 pages.
  std::deque<PageStart> starts_;
  Starts kept_;
  int dropped_ = 0;  // the pages counted whose starts were not kept
  std::string heading_;
  NoSink none_;
  // The counting pass while it runs: its layout and the source line it goes on from (the
  // reader serves the pages shown meanwhile too).
  std::optional<Layouter> counter_;
  std::uint64_t count_from_ = 0;
  bool reader_at_count_ = false;
  int error_ = 0;
};

}  // namespace zanopress
