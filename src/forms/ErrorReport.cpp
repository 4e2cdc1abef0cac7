/*
 * Turns a caught exception into text for the error box.
 */
#include "forms/ErrorReport.h"

#include <new>

#include "base/Utf.h"

namespace lorvane::forms {

std::u16string ErrorReportText(std::u16string_view message) {
  std::u16string text(message);
  // A message ending in "?" gets a full stop, while one ending in ".", "!" or ")" is left alone.
  if (!text.empty() && text.back() > u'.') text += u'.';
  return text;
}

std::u16string FailureMessage(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return u"Out of memory";
  } catch (const std::exception& e) {
    return FromUtf8(e.what());
  } catch (...) {
    return u"Unknown failure";
  }
}

}  // namespace lorvane::forms
