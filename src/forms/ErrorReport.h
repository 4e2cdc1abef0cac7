#pragma once
// The texts of the general error report: what a failure escaping an event
// handler says in the error box.
#include <exception>
#include <string>
#include <string_view>

namespace lorvane::forms {

// The message with a full stop added when its last character comes after "."
// in code order; an empty message stays empty.
std::u16string ErrorReportText(std::u16string_view message);

// The message a failure carries: the UTF-8 text of a standard exception,
// "Out of memory" for an exhausted allocation.
std::u16string FailureMessage(const std::exception_ptr& failure);

}  // namespace lorvane::forms
