/*
 * Each control code takes its answers from its own queue, front first, and falls back to a default
 * once that queue is empty. A failing call leaves its error for GetLastError to return. The
 * builder makes the bytes of enumeration answers, which Answer wraps for the queue. A test fills
 * in the script before the scan and reads the recorded calls, arguments and messages after it.
 */
#pragma once
// A scripted stand-in for the operating system's volume calls: it answers
// from a table set up by the test and records every call with its arguments,
// so tests can check both what the scan sends and how it reacts.
#include <cstdint>
#include <deque>
#include <map>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/LittleEndian.h"
#include "scanner/UsnStructures.h"
#include "scanner/VolumePlatform.h"
#include "scanner/WindowsConstants.h"

namespace lorvane::testing {

// Builds enumeration answers byte by byte.
class AnswerBuilder {
 public:
  // The next start takes the first eight bytes, so the first record begins at offset 8 and an
  // answer without records is 8 bytes long, not empty.
  explicit AnswerBuilder(std::uint64_t nextStart) { Put<std::uint64_t>(0, nextStart); }

  // Appends a well-formed USN_RECORD_V2; recordLength 0 keeps the computed one
  // unless forceLength is set.
  AnswerBuilder& Record(std::uint64_t fileRef, std::uint64_t parentRef, std::u16string_view name,
                        std::optional<std::uint32_t> forceLength = std::nullopt) {
    const std::size_t at = bytes_.size();
    const auto nameBytes = static_cast<std::uint32_t>(name.size() * 2);
    // The 60 bytes before the name plus the name, rounded up to a multiple of 8: a one-letter name
    // gives 62, stored as 64, and a three-letter name 66, stored as 72.
    const std::uint32_t length = (60U + nameBytes + 7U) & ~7U;
    // Growing the vector fills it with zeros, so the fields not written below and the padding
    // after the name read as zero.
    bytes_.resize(at + length);
    // A forced length changes this field only. The bytes laid down, and so the place of the next
    // record, still follow the computed length.
    Put<std::uint32_t>(at + usn::kRecordLength, forceLength.value_or(length));
    Put<std::uint16_t>(at + usn::kRecordMajorVersion, 2);
    Put<std::uint64_t>(at + usn::kRecordFileReferenceNumber, fileRef);
    Put<std::uint64_t>(at + usn::kRecordParentFileReferenceNumber, parentRef);
    // Counted in bytes, not characters: "ab" gives 4.
    Put<std::uint16_t>(at + usn::kRecordFileNameLength, static_cast<std::uint16_t>(nameBytes));
    Put<std::uint16_t>(at + usn::kRecordFileNameOffset, 60);
    for (std::size_t i = 0; i < name.size(); ++i) {
      Put<std::uint16_t>(at + 60 + 2 * i, name[i]);
    }
    return *this;
  }

  template <typename T>
  AnswerBuilder& Put(std::size_t offset, T value) {
    // Grows the answer but never shortens it, so a test can also overwrite a field inside a record
    // already appended.
    if (bytes_.size() < offset + sizeof(T)) {
      bytes_.resize(offset + sizeof(T));
    }
    WriteLE<T>(bytes_, offset, value);
    return *this;
  }

  // Can cut an answer in the middle of a record; a size above the present one adds zero bytes
  // instead.
  AnswerBuilder& Truncate(std::size_t size) {
    bytes_.resize(size);
    return *this;
  }

  [[nodiscard]] std::size_t Size() const { return bytes_.size(); }
  [[nodiscard]] std::vector<std::byte> Bytes() const { return bytes_; }

 private:
  std::vector<std::byte> bytes_;
};

struct IoAnswer {
  bool ok = true;
  std::uint32_t error = 0;
  std::vector<std::byte> bytes;  // copied into the output buffer when ok
};

class FakeVolumePlatform final : public scanner::VolumePlatform {
 public:
  static constexpr scanner::Handle kVolume = 0x1234;

  // The script.
  std::optional<std::u16string> fileSystemName = u"NTFS";
  // Used only when fileSystemName holds no value, which makes the call fail.
  std::uint32_t volumeInformationError = win::ERROR_PATH_NOT_FOUND;
  bool openSucceeds = true;
  std::uint32_t openError = win::ERROR_ACCESS_DENIED;
  std::deque<IoAnswer> queryAnswers;   // empty: a journal at NextUsn 0x1000
  std::deque<IoAnswer> createAnswers;  // empty: success
  std::deque<IoAnswer> enumAnswers;    // empty: ERROR_HANDLE_EOF
  int throwOnEnumRequest = 0;          // 1-based request that runs out of memory; 0: none

  // What was seen.
  std::vector<std::string> calls;
  std::u16string rootPath;
  std::size_t fileSystemNameCapacity = 0;
  bool componentLengthReceiver = false;
  bool flagsReceiver = false;
  std::u16string openedPath;
  std::uint32_t access = 0, share = 0, disposition = 0, flags = 0;
  // The input is copied, so it stays readable after the caller reuses its buffer. A copy cannot
  // tell a null input from an empty one, hence inIsNull. The output is kept as an address and
  // size, for comparing only, since the buffer may be gone by the time a test looks.
  struct Ioctl {
    std::uint32_t code;
    std::vector<std::byte> in;
    bool inIsNull;
    const std::byte* out;
    std::size_t outSize;
  };
  std::vector<Ioctl> ioctls;
  // Counts closes by handle, so a handle closed twice shows as 2 and one never closed has no
  // entry.
  std::map<scanner::Handle, int> closes;
  std::vector<std::u16string> messages;

  bool GetVolumeInformationW(const std::u16string& path, std::uint32_t* maximumComponentLength,
                             std::uint32_t* fileSystemFlags, std::span<char16_t> name) override {
    calls.push_back("GetVolumeInformationW");
    rootPath = path;
    fileSystemNameCapacity = name.size();
    componentLengthReceiver = maximumComponentLength != nullptr;
    flagsReceiver = fileSystemFlags != nullptr;
    if (!fileSystemName) {
      lastError_ = volumeInformationError;
      return false;
    }
    // One place is kept for the terminating NUL, so a longer name is cut: "NTFS" into three
    // characters gives "NT". The span must hold at least one character, or the subtraction wraps
    // round.
    const std::size_t n = std::min(fileSystemName->size(), name.size() - 1);
    std::copy_n(fileSystemName->begin(), n, name.begin());
    name[n] = u'\0';
    return true;
  }

  scanner::Handle CreateFileW(const std::u16string& path, std::uint32_t desiredAccess, std::uint32_t shareMode,
                              std::uint32_t creationDisposition, std::uint32_t flagsAndAttributes) override {
    calls.push_back("CreateFileW");
    openedPath = path;
    access = desiredAccess;
    share = shareMode;
    disposition = creationDisposition;
    flags = flagsAndAttributes;
    if (!openSucceeds) {
      lastError_ = openError;
      return scanner::kInvalidHandleValue;
    }
    return kVolume;
  }

  bool DeviceIoControl(scanner::Handle device, std::uint32_t code, std::span<const std::byte> in,
                       std::span<std::byte> out, std::uint32_t& bytesReturned) override {
    // Throws rather than returning false, so that a wrong handle cannot pass for a scripted
    // failure.
    if (device != kVolume) {
      throw std::logic_error("request on a handle that was not opened");
    }
    // Recorded before the answer is chosen, so requests that fail or throw are seen too.
    ioctls.push_back({code, {in.begin(), in.end()}, in.data() == nullptr, out.data(), out.size()});
    IoAnswer answer;
    switch (code) {
      case win::FSCTL_QUERY_USN_JOURNAL:
        calls.push_back("QUERY");
        answer = Next(queryAnswers, JournalData(0x1000));
        break;
      case win::FSCTL_CREATE_USN_JOURNAL:
        calls.push_back("CREATE");
        answer = Next(createAnswers, IoAnswer{});
        break;
      case win::FSCTL_ENUM_USN_DATA:
        calls.push_back("ENUM");
        // Counted before comparing: a value of 2 lets the first request through and throws on the
        // second, without using up an answer. The count is at least 1 here, so 0 never matches.
        if (++enumRequests_ == throwOnEnumRequest) {
          throw std::bad_alloc();
        }
        answer = Next(enumAnswers, IoAnswer{false, win::ERROR_HANDLE_EOF, {}});
        break;
      default:
        throw std::logic_error("unexpected control code");
    }
    // A failure leaves the output buffer and bytesReturned as the caller had them.
    if (!answer.ok) {
      lastError_ = answer.error;
      return false;
    }
    if (answer.bytes.size() > out.size()) {
      throw std::logic_error("scripted answer larger than the output buffer");
    }
    std::copy(answer.bytes.begin(), answer.bytes.end(), out.begin());
    bytesReturned = static_cast<std::uint32_t>(answer.bytes.size());
    return true;
  }

  bool CloseHandle(scanner::Handle handle) override {
    calls.push_back("CloseHandle");
    ++closes[handle];
    return true;
  }

  // Success does not reset the error, so this gives the code of the latest failure, or 0 before
  // there was one.
  std::uint32_t GetLastError() override {
    calls.push_back("GetLastError");
    return lastError_;
  }

  std::u16string FormatMessageW(std::uint32_t code) override {
    calls.push_back("FormatMessageW");
    // Ends in a full stop and a line break, so code 5 gives "System text 5.\r\n" and a caller that
    // trims messages has something to take off.
    const std::string text = "System text " + std::to_string(code) + ".\r\n";
    return {text.begin(), text.end()};
  }

  void ShowMessage(std::u16string_view text) override {
    calls.push_back("ShowMessage");
    messages.emplace_back(text);
  }

  // Only the next USN is filled in; the other journal fields stay zero.
  static IoAnswer JournalData(std::int64_t nextUsn) {
    IoAnswer answer;
    answer.bytes.resize(usn::kJournalDataSize);
    WriteLE<std::int64_t>(answer.bytes, usn::kJournalNextUsn, nextUsn);
    return answer;
  }
  static IoAnswer Fail(std::uint32_t error) { return IoAnswer{false, error, {}}; }
  static IoAnswer Answer(const AnswerBuilder& builder) { return IoAnswer{true, 0, builder.Bytes()}; }

 private:
  // Each scripted answer serves one request and is then gone.
  static IoAnswer Next(std::deque<IoAnswer>& queue, IoAnswer otherwise) {
    if (queue.empty()) {
      return otherwise;
    }
    IoAnswer answer = std::move(queue.front());
    queue.pop_front();
    return answer;
  }

  std::uint32_t lastError_ = 0;
  int enumRequests_ = 0;
};

}  // namespace lorvane::testing
