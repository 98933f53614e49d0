#include "platform/zanopress/pdf_output.h"

#include <cstdio>
#include <cstdlib>

#include "platform/cp437/cp437.h"

namespace zanopress {
namespace {

constexpr std::size_t kBlock = 1 << 16;
// cairo's own table is dropped as it comes; only its trailer, at the end, is kept.
constexpr std::size_t kTableRoom = 1 << 16;
constexpr std::string_view kCatalog = "<< /Type /Catalog";

// The number of the object that `bytes` begins ("N 0 obj"), or -1.
long object_number(std::string_view bytes) {
  std::size_t digits = 0;
  long number = 0;
  while (digits < bytes.size() && digits < 9 && bytes[digits] >= '0' && bytes[digits] <= '9')
    number = number * 10 + (bytes[digits++] - '0');
  return digits > 0 && bytes.substr(digits).starts_with(" 0 obj") ? number : -1;
}

}  // namespace

PdfOutput::PdfOutput(const std::function<Result<>(std::string_view)>& write, std::string language)
    : write_(write), language_(std::move(language)) {}

bool PdfOutput::take(std::string_view bytes) {
  if (in_table_) {
    tail_.append(bytes);
    if (tail_.size() > kTableRoom && tail_.find("trailer") == std::string::npos)
      tail_.erase(0, tail_.size() - kTableRoom / 2);
    return static_cast<bool>(failure_);
  }
  if (line_start_ && bytes.starts_with("xref")) {
    in_table_ = true;
    tail_ = bytes;
    return static_cast<bool>(failure_);
  }
  if (line_start_) {
    // The catalog's dictionary, on the line after its object's number or on its own.
    std::size_t catalog = std::string_view::npos;
    if (const long n = object_number(bytes); n >= 0) {
      if (places_.size() <= static_cast<std::size_t>(n)) places_.resize(static_cast<std::size_t>(n) + 1);
      places_[static_cast<std::size_t>(n)] = position_;
      const std::size_t line_end = bytes.find('\n');
      if (line_end != std::string_view::npos && bytes.substr(line_end + 1).starts_with(kCatalog))
        catalog = line_end + 1;
    } else if (bytes.starts_with(kCatalog)) {
      catalog = 0;
    }
    if (catalog != std::string_view::npos && !language_set_) {
      pass(bytes.substr(0, catalog + kCatalog.size()));
      pass("\n   /Lang (" + language_ + ")");
      bytes.remove_prefix(catalog + kCatalog.size());
      language_set_ = true;
    }
  }
  pass(bytes);
  return static_cast<bool>(failure_);
}

void PdfOutput::pass(std::string_view bytes) {
  if (bytes.empty()) return;
  buffer_.append(bytes);
  position_ += bytes.size();
  line_start_ = bytes.back() == '\n';
  if (buffer_.size() >= kBlock) flush();
}

bool PdfOutput::flush() {
  if (!failure_) return false;
  if (!buffer_.empty()) failure_ = write_(buffer_);
  buffer_.clear();
  return static_cast<bool>(failure_);
}

Result<> PdfOutput::finish() {
  const std::size_t trailer = tail_.find("trailer");
  const std::size_t dictionary = tail_.find("<<", trailer);
  const std::size_t end = tail_.find("startxref", trailer);
  const std::size_t size_at = tail_.find("/Size ", trailer);
  const std::size_t size =
      size_at == std::string::npos ? 0 : std::strtoul(tail_.c_str() + size_at + 6, nullptr, 10);
  if (!in_table_ || trailer == std::string::npos || dictionary == std::string::npos ||
      end == std::string::npos || size < places_.size() || !language_set_)
    return host::fail(std::string("Die Druckausgabe (PDF) konnte nicht erzeugt werden."_cp437));

  const std::uint64_t table = position_;
  std::string out = "xref\n0 " + std::to_string(size) + "\n";
  for (std::size_t n = 0; n < size; ++n) {
    const std::uint64_t place = n < places_.size() ? places_[n] : 0;
    char entry[32];
    if (place == 0)
      std::snprintf(entry, sizeof entry, "0000000000 65535 f \n");
    else
      std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(place));
    out += entry;
    if (out.size() >= kBlock) {
      pass(out);
      out.clear();
    }
  }
  out += "trailer\n" + tail_.substr(dictionary, end - dictionary) + "startxref\n" + std::to_string(table) +
         "\n%%EOF\n";
  pass(out);
  flush();
  return failure_;
}

}  // namespace zanopress
