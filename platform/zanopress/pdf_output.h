// cairo's PDF on its way to where it goes.
//
// cairo makes many small writes (one for each number it prints); they go on to the target
// in blocks. On the way two things are mended that cairo 1.16 cannot do or does wrong:
// - the document catalog is given the document's language (/Lang), for which cairo has no
//   call, so that a reader reads the text out in the right language;
// - the cross-reference table is written anew from the places where the objects were
//   seen to begin: for a link cairo numbers an object that it never writes and lists
//   wrong places in its table, which readers then have to repair. An object number that
//   no object took is listed as free.
//
// cairo begins each object with "N 0 obj" at the start of a write and of a line, and its
// table with "xref"; that is what is looked for.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "platform/zanopress/result.h"

namespace zanopress {

class PdfOutput {
 public:
  // `language` as PDF wants it, e.g. "de-DE".
  PdfOutput(const std::function<Result<>(std::string_view)>& write, std::string language);

  // The next bytes as cairo wrote them; false once the target has refused bytes.
  bool take(std::string_view bytes);
  // Writes the cross-reference table, the trailer and what is held. Fails with the
  // target's failure, or with a line when cairo's end of the file was not found.
  Result<> finish();
  // The target's first failure, or success.
  const Result<>& failure() const { return failure_; }

 private:
  void pass(std::string_view bytes);
  bool flush();

  const std::function<Result<>(std::string_view)>& write_;
  std::string language_;
  std::string buffer_;          // bytes not yet handed on
  std::uint64_t position_ = 0;  // the offset in the PDF of the next byte passed
  bool line_start_ = true;      // the last byte passed ended a line
  bool language_set_ = false;
  // Where each object begins; 0: not seen. A deque, which grows without copying: a million
  // lines make some 70 000 objects.
  std::deque<std::uint64_t> places_;
  bool in_table_ = false;  // cairo's table has begun: what follows is kept
  std::string tail_;       // cairo's trailer, once it has come
  Result<> failure_;
};

}  // namespace zanopress
