// An error whose message is meant for the person at the screen.
//
// Whoever shows errors (the application's error box) needs only this: the
// message, already worded for the user, in German. It does not say where the
// error came from, so the window toolkit can show a store error without
// knowing the store. Other exceptions are programming or system faults and
// are shown with a generic text.
#pragma once

#include <stdexcept>
#include <utility>

#include "text.h"

namespace selvora {

class UserError : public std::runtime_error {
 public:
  // what() carries the same text in UTF-8, for diagnostics.
  explicit UserError(Text message) : std::runtime_error(ToUtf8(message)), message_(std::move(message)) {}
  const Text& Message() const noexcept { return message_; }

 private:
  Text message_;
};

}  // namespace selvora
