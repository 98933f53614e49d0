#include "platform/zanopress/job_pages.h"

namespace zanopress {
namespace {

class NoSink : public LineSink {
 public:
  bool place(int, const Line&) override { return true; }
};

// Keeps the lines of one page and stops the layout behind it.
class PageSink : public LineSink {
 public:
  explicit PageSink(int page) : page_(page) {}
  bool place(int page, const Line& line) override {
    if (page > page_) return false;
    if (page == page_) lines.lines.push_back(line);
    return true;
  }
  Page lines;

 private:
  int page_;
};

}  // namespace

JobPages::JobPages(JobReader& reader, const PrintTime& when) : reader_(reader), when_(when) {
  starts_.push_back({});
  NoSink none;
  Layouter layouter(when_, none);
  layouter.record_page_starts(&starts_);
  reader_.seek(0);
  while (layouter.next_line(reader_)) {
  }
  heading_ = layouter.heading();
}

void JobPages::lay_out_from(const PageStart& start, LineSink& sink) {
  Layouter layouter(when_, sink, start.state);
  reader_.seek(start.offset);
  while (!layouter.stopped() && layouter.next_line(reader_)) {
  }
}

Page JobPages::page(int index) {
  PageSink sink(index);
  lay_out_from(starts_[static_cast<std::size_t>(index)], sink);
  return std::move(sink.lines);
}

void JobPages::each_line(LineSink& sink) {
  lay_out_from(starts_.front(), sink);
}

}  // namespace zanopress
