#pragma once
// The sizing rules of a splitter drag, apart from mouse and windows: the
// largest size allowed when the drag starts, the size that follows the
// pointer, and the collapse of a control dragged to the minimum or below.
namespace lorvane::forms {

// At the design resolution; a drag scales it to the form's like any other size.
inline constexpr int kSplitterMinSize = 30;

// parentExtent: the parent's extent along the axis, as its children are laid
// out; dockedAlongAxis: the sizes of all visible controls docked along that
// axis, the splitter itself included; currentSize: the resized control's size.
// The fill control keeps at least minSize.
constexpr int SplitterMaxSize(int parentExtent, int dockedAlongAxis, int currentSize, int minSize = kSplitterMinSize) {
  return parentExtent - minSize - dockedAlongAxis + currentSize;
}

// The size for a pointer moved by delta pixels towards the control's far side
// (away from its docked edge): clamped to [minSize, maxSize] and collapsed to
// zero at minSize or below. A pointer back where it was pressed keeps the
// start size, so a click that does not move changes nothing (a status bar
// designed below the minimum stays as it is).
constexpr int SplitterNewSize(int startSize, int delta, int maxSize, int minSize = kSplitterMinSize) {
  if (delta == 0) return startSize;
  int size = startSize + delta;
  if (size < minSize) {
    size = minSize;
  } else if (size > maxSize) {
    size = maxSize;
  }
  return size <= minSize ? 0 : size;
}

}  // namespace lorvane::forms
