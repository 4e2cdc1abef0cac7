#pragma once
// A PNG picture decoded once through the Windows Imaging Component into
// premultiplied 32-bit pixels, drawn stretched with its alpha channel.
#include <cstddef>
#include <span>

#include "forms/Win32.h"

namespace lorvane::forms {

class PngPicture {
 public:
  PngPicture() = default;
  // Decodes the bytes of a PNG file; an empty picture when they are not one.
  explicit PngPicture(std::span<const std::byte> png);
  PngPicture(PngPicture&& other) noexcept;
  PngPicture& operator=(PngPicture&& other) noexcept;
  PngPicture(const PngPicture&) = delete;
  PngPicture& operator=(const PngPicture&) = delete;
  ~PngPicture();

  bool Empty() const { return bitmap_ == nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Stretches the picture over the rectangle, without keeping its aspect.
  void Draw(HDC dc, const RECT& target) const;

 private:
  void Decode(std::span<const std::byte> png);
  HBITMAP bitmap_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace lorvane::forms
