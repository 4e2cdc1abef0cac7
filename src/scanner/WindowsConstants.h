/*
 * Named constants for opening a volume, sending the change-journal control codes and telling error
 * codes apart. The Windows headers define these names as macros, so one source must not include
 * both.
 */
#pragma once
// The Windows values the scan sends and the error codes it tells apart,
// spelled out so that portable code needs no Windows header.
#include <cstdint>

namespace lorvane::win {

// Access rights and share modes are single bits to be joined with |, while OPEN_EXISTING is a
// plain number.
inline constexpr std::uint32_t GENERIC_READ = 0x80000000U;
inline constexpr std::uint32_t GENERIC_WRITE = 0x40000000U;
inline constexpr std::uint32_t FILE_SHARE_READ = 0x1U;
inline constexpr std::uint32_t FILE_SHARE_WRITE = 0x2U;
inline constexpr std::uint32_t OPEN_EXISTING = 3U;
inline constexpr std::uint32_t FILE_ATTRIBUTE_READONLY = 0x1U;

// A control code packs device type, access, function and transfer method: 0x900E7 is device 9 from
// bit 16 up, function 57 in bits 2 to 13 and method 3 in the lowest two.
inline constexpr std::uint32_t FSCTL_CREATE_USN_JOURNAL = 0x000900E7U;
inline constexpr std::uint32_t FSCTL_QUERY_USN_JOURNAL = 0x000900F4U;
inline constexpr std::uint32_t FSCTL_ENUM_USN_DATA = 0x000900B3U;

inline constexpr std::uint32_t ERROR_SUCCESS = 0;
inline constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr std::uint32_t ERROR_PATH_NOT_FOUND = 3;
inline constexpr std::uint32_t ERROR_ACCESS_DENIED = 5;
inline constexpr std::uint32_t ERROR_INVALID_HANDLE = 6;
inline constexpr std::uint32_t ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr std::uint32_t ERROR_INVALID_DATA = 13;
inline constexpr std::uint32_t ERROR_NOT_READY = 21;
inline constexpr std::uint32_t ERROR_CRC = 23;
inline constexpr std::uint32_t ERROR_SHARING_VIOLATION = 32;
// Windows ends an enumeration of records with this code, so there it marks the end, not a failure.
inline constexpr std::uint32_t ERROR_HANDLE_EOF = 38;
inline constexpr std::uint32_t ERROR_NOT_SUPPORTED = 50;
inline constexpr std::uint32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr std::uint32_t ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr std::uint32_t ERROR_INVALID_NAME = 123;
inline constexpr std::uint32_t ERROR_BAD_LENGTH = 24;
inline constexpr std::uint32_t ERROR_UNRECOGNIZED_VOLUME = 1005;
inline constexpr std::uint32_t ERROR_FILE_CORRUPT = 1392;
inline constexpr std::uint32_t ERROR_DISK_CORRUPT = 1393;
inline constexpr std::uint32_t ERROR_JOURNAL_NOT_ACTIVE = 1179;
inline constexpr std::uint32_t ERROR_JOURNAL_DELETE_IN_PROGRESS = 1178;

}  // namespace lorvane::win
