#include "lists/webform.h"

Output::Output(const ShortString& name) : name_(name), buffer_(new char[kBlock + kRoom]) {
  at_ = buffer_.get();
  error_ = file_.CreateReplacing(name);
}

void Output::Write(std::string_view text) { Advance(Put(At(), text)); }

void Output::Flush() {
  std::size_t n = static_cast<std::size_t>(at_ - buffer_.get());
  at_ = buffer_.get();
  if (!error_ && n) error_ = file_.Write({buffer_.get(), n});
}

void Output::Complete(std::string_view prepended) {
  Flush();
  if (!error_ && !prepended.empty()) error_ = file_.Prepend(prepended);
}

void Output::Commit() {
  Flush();
  if (!error_) error_ = file_.Commit();
}
