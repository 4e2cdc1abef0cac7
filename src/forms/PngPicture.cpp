/*
 * Decodes a PNG into a bitmap that the object owns, and blends it onto a device context. The
 * constructor brackets Decode with COM start-up and shutdown; Decode stores the bitmap and its
 * size only when every step has succeeded. A failure therefore leaves the picture empty rather
 * than throwing, and Draw does nothing for an empty one.
 */
#include "forms/PngPicture.h"

#include <objbase.h>
#include <wincodec.h>

#include <cstring>
#include <utility>

namespace lorvane::forms {
namespace {

// Releases its COM interface when it goes out of scope, so Decode needs no clean-up on its failure
// paths. It cannot be copied, since two owners would release the same reference twice.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (p_ != nullptr) p_->Release();
  }
  // For functions that return an interface through a pointer; it does not release an earlier one,
  // so use it once per object.
  T** Out() { return &p_; }
  T* operator->() const { return p_; }
  T* Get() const { return p_; }

 private:
  T* p_ = nullptr;
};

}  // namespace

PngPicture::PngPicture(std::span<const std::byte> png) {
  if (png.empty()) return;
  // COM must be up on this thread; the application does it, a test may not.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // Decoding is a separate method so that its interface pointers are released before
  // CoUninitialize runs.
  Decode(png);
  // S_FALSE, meaning COM was already up, counts as success and needs its matching call too. A
  // failure, such as a thread in the other threading mode, must not be balanced.
  if (SUCCEEDED(com)) CoUninitialize();
}

void PngPicture::Decode(std::span<const std::byte> png) {
  ComPtr<IWICImagingFactory> factory;
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICFormatConverter> converter;
  // The steps below are chained with &&, so each runs only once the interfaces it uses have been
  // obtained.
  UINT width = 0;
  UINT height = 0;
  // The first imaging factory exists on every Windows from Vista on.
  bool ok =
      SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory1, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                 reinterpret_cast<void**>(factory.Out()))) &&
      SUCCEEDED(factory->CreateStream(stream.Out())) &&
      SUCCEEDED(stream->InitializeFromMemory(const_cast<BYTE*>(reinterpret_cast<const BYTE*>(png.data())),
                                             static_cast<DWORD>(png.size()))) &&
      SUCCEEDED(
          factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.Out())) &&
      SUCCEEDED(decoder->GetFrame(0, frame.Out())) && SUCCEEDED(factory->CreateFormatConverter(converter.Out())) &&
      SUCCEEDED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                      WICBitmapPaletteTypeCustom)) &&
      SUCCEEDED(converter->GetSize(&width, &height)) && width > 0 && height > 0 && width < 32768 && height < 32768;
  if (ok) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Four bytes a pixel need no row padding. The limit of 32767 on both sides keeps stride *
    // height within 32 bits: 32767 * 4 * 32767 is 4,294,705,156.
    const UINT stride = width * 4;
    if (bitmap != nullptr &&
        SUCCEEDED(converter->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(bits)))) {
      bitmap_ = bitmap;
      width_ = static_cast<int>(width);
      height_ = static_cast<int>(height);
    } else if (bitmap != nullptr) {
      DeleteObject(bitmap);
    }
  }
}

// Taking the handle leaves the other picture empty, so its destructor deletes nothing.
PngPicture::PngPicture(PngPicture&& other) noexcept
    : bitmap_(std::exchange(other.bitmap_, nullptr)), width_(other.width_), height_(other.height_) {}

PngPicture& PngPicture::operator=(PngPicture&& other) noexcept {
  // Without this check, assigning a picture to itself would delete the bitmap it is about to keep.
  if (this != &other) {
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    bitmap_ = std::exchange(other.bitmap_, nullptr);
    width_ = other.width_;
    height_ = other.height_;
  }
  return *this;
}

PngPicture::~PngPicture() {
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
}

void PngPicture::Draw(HDC dc, const RECT& target) const {
  if (bitmap_ == nullptr) return;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, bitmap_);
  // AC_SRC_ALPHA expects premultiplied colours, the format chosen in Decode; 255 adds no further
  // transparency.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dc, target.left, target.top, target.right - target.left, target.bottom - target.top, source, 0, 0, width_,
             height_, blend);
  // The bitmap must be out of the memory context before that is deleted, and it can be selected
  // into only one context at a time.
  SelectObject(source, old);
  DeleteDC(source);
}

}  // namespace lorvane::forms
