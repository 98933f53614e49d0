#include "platform/zanopress/job_pages.h"

#include <limits>

namespace zanopress {
namespace {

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

JobPages::JobPages(JobReader& reader, const PrintTime& when, Counting counting, Starts starts)
    : reader_(reader), when_(when), kept_(starts) {
  starts_.push_back({});
  counter_.emplace(when_, none_);
  counter_->record_page_starts(&starts_);
  if (counting == Counting::at_once) count_on(std::numeric_limits<std::size_t>::max());
}

JobPages::~JobPages() = default;

bool JobPages::count_on(std::size_t lines) {
  if (!counter_) return true;
  if (!reader_at_count_) reader_.seek(count_from_);
  reader_at_count_ = true;
  for (std::size_t n = 0; n < lines; ++n) {
    if (!counter_->next_line(reader_)) {
      error_ = reader_.error();
      heading_ = counter_->heading();
      counter_.reset();
      return true;
    }
    if (kept_ == Starts::first_only && starts_.size() > 1) {
      dropped_ += static_cast<int>(starts_.size()) - 1;
      starts_.resize(1);
    }
  }
  count_from_ = reader_.offset();
  return false;
}

bool JobPages::has_page(int index) {
  while (index >= count() && !count_on(kCountStep)) {
  }
  return index >= 0 && index < count();
}

void JobPages::lay_out_from(const PageStart& start, LineSink& sink) {
  reader_at_count_ = false;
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
