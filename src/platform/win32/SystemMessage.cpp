#include "platform/win32/SystemMessage.h"

#include <windows.h>

#include <memory>

#include "platform/win32/WideChars.h"

namespace lorvane::win32 {
namespace {

struct LocalFreer {
  void operator()(wchar_t* buffer) const noexcept { ::LocalFree(buffer); }
};

}  // namespace

std::u16string SystemMessage(std::uint32_t code) {
  wchar_t* raw = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument receives the
  // address of the buffer the system allocated.
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&raw), 0, nullptr);
  const std::unique_ptr<wchar_t, LocalFreer> buffer(raw);
  if (length == 0 || !buffer) {
    return {};
  }
  return std::u16string(Utf16(buffer.get()), length);
}

}  // namespace lorvane::win32
