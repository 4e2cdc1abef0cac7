/*
 * Cuts a message back from its end, so "Denied. " yields "Denied" and text of only blanks yields
 * an empty string.
 */
#include "scanner/SystemErrorText.h"

namespace lorvane::scanner {

std::u16string TrimSystemMessage(std::u16string_view message) {
  std::size_t end = message.size();
  while (end > 0 && (message[end - 1] <= u' ' || message[end - 1] == u'.')) {
    --end;
  }
  return std::u16string(message.substr(0, end));
}

}  // namespace lorvane::scanner
