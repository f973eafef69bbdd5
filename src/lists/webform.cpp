/*
 * Collects output in a memory block and passes it on a block at a time, keeping the first error.
 * With a side file open, blocks gather there until Complete writes the start to the main file and
 * appends them.
 */
#include "lists/webform.h"

#include "lists/websize.h"

Output::Output(const ShortString& name, bool startLast)
    : name_(name), buffer_(new char[kBlock + kRoom]) {
  at_ = buffer_.get();
  error_ = file_.CreateReplacing(name);
  if (!error_ && startLast) error_ = file_.OpenSide(sections_);
}

void Output::Write(std::string_view text) { Advance(Put(At(), text)); }

void Output::Flush() {
  std::size_t n = static_cast<std::size_t>(at_ - buffer_.get());
  // Emptied before the error check, so that after a failure further items still start within the
  // block instead of running past its end.
  at_ = buffer_.get();
  if (error_ || !n) return;
  std::string_view bytes{buffer_.get(), n};
  error_ = sections_.IsOpen() ? sections_.Write(bytes) : file_.Write(bytes);
}

void Output::Complete(std::string_view start) {
  Flush();
  if (error_ || !sections_.IsOpen()) return;
  error_ = file_.Write(start);
  if (!error_) error_ = file_.AppendSide(sections_);
}

void Output::Commit() {
  Flush();
  if (!error_) error_ = file_.Commit();
}

std::string AreaLabel(std::string_view areaName, uint64_t index, const RunInfo& info) {
  std::string label;
  AppendHtmlText(label, areaName);
  // A repeated name at index 3 gets " (area 3)"; an index past the bitset is never tested.
  if (index < info.numbered.size() && info.numbered[index])
    label += " (area " + std::to_string(index) + ")";
  return label;
}

char* PutSizeText(char* at, const FileItem& f) {
  switch (f.mark) {
    case SizeMark::kSize:
      return PutReadableSize(at, f.size);
    case SizeMark::kOffline:
      return Put(at, "Offline");
    case SizeMark::kNotValidated:
      return Put(at, "Not validated");
  }
  return at;
}
