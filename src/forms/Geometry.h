#pragma once
// Rectangles and docking edges of the layout, free of any window handle so the
// arithmetic can be tested and reasoned about on its own.
namespace lorvane::forms {

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  constexpr int Right() const { return left + width; }
  constexpr int Bottom() const { return top + height; }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// A rectangle at the design resolution: splitter drags at other resolutions
// leave fractions that must survive a round trip.
struct DesignRect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

// The edge a control is docked to; Fill takes what the docked siblings leave.
enum class Align { None, Left, Right, Top, Bottom, Fill };

// Where a new top-level window of width × height (its frame included) goes on
// a monitor, given the monitor's rectangle and its work area (the monitor less
// the taskbar): centred on the monitor. Along an axis where the window fits
// the work area it is then kept inside it; a window taller than the work area
// has its top edge at the work area's top, so that its title bar can be
// grabbed, and one wider than it stays centred. Returns its left and top.
struct Point {
  int x = 0;
  int y = 0;
  friend constexpr bool operator==(const Point&, const Point&) = default;
};
Point PlaceOnMonitor(int width, int height, const Rect& monitor, const Rect& work);

// Design sizes are kept at this resolution and scaled where they are used.
inline constexpr int kDesignDpi = 96;

// value × dpi / 96, rounded to the nearest pixel (halves away from zero).
int ScaleToDpi(double value96, int dpi);
// The inverse, for sizes the user sets in device pixels (a splitter drag).
double UnscaleFromDpi(int devicePixels, int dpi);

}  // namespace lorvane::forms
