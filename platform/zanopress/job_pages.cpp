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
  std::string_view line;
  for (std::uint64_t offset = 0; reader_.next(line); offset = reader_.offset())
    layouter.source_line(line, offset);
  heading_ = layouter.heading();
}

void JobPages::lay_out_from(const PageStart& start, LineSink& sink) {
  Layouter layouter(when_, sink, start.state);
  reader_.seek(start.offset);
  std::string_view line;
  for (std::uint64_t offset = start.offset; !layouter.stopped() && reader_.next(line);
       offset = reader_.offset())
    layouter.source_line(line, offset);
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
