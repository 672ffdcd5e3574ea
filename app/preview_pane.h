#pragma once
// XScreenSaver's settings dialog runs the hack in a small preview pane, giving it a window
// a few hundred pixels wide. A hack's window this small is taken for that pane and drawn
// as the design's preview (no banners, intro or clock); any real screen is wider.
inline constexpr int kPreviewPaneMaxWidth = 639;

inline bool IsPreviewPaneSize(int width, int /*height*/) { return width > 0 && width <= kPreviewPaneMaxWidth; }
