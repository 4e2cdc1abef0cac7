#pragma once
// The texts the main window writes into its labels and message boxes.
#include <cstddef>
#include <string>
#include <string_view>

namespace lorvane::app {

// "        D: 驱动器的文件数量为：812" after a scan of drive D with 812 lines.
std::u16string CountLabelText(char16_t driveLetter, std::size_t lines);

// The count label after a drive has been chosen, before it is scanned.
inline constexpr std::u16string_view kCountResetText = u"    文件数量为：0";

// "<text>   定位于: 12  行" for text found on line 12.
std::u16string LocatedLineText(std::u16string_view searchText, std::size_t lineNumber);

inline constexpr std::u16string_view kNotFoundText = u"当前驱动器未发现您查找的文件！，请更换文件名后重试 !";

// The listing file's path: the executable's folder (its path cut after the
// last backslash or colon) followed by the letter and "_drive.txt".
std::u16string ListingFilePath(std::u16string_view executablePath, char16_t driveLetter);

// The 1-based position of the first occurrence of searchText in text,
// comparing UTF-16 code units exactly; 0 when searchText is empty or absent.
std::size_t FindFirst(std::u16string_view text, std::u16string_view searchText);

}  // namespace lorvane::app
