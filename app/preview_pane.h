#pragma once
// XScreenSaver's settings dialog runs the hack in its preview pane with no option to say so,
// only a window smaller than the screen (725 x 407 on a 1920 x 1080 screen in XScreenSaver
// 6.06); its screen-saver windows cover their monitor. A hack's window narrower than this
// share of its monitor's width is taken for the pane and drawn as the design's preview (no
// banners, intro or clock). Without a monitor to compare with, a window up to
// kPreviewPaneMaxWidth pixels wide is.
inline constexpr double kPreviewPaneMaxShareOfMonitor = 0.75;
inline constexpr int kPreviewPaneMaxWidth = 639;

// width: the window's; monitorWidth: its monitor's, or 0 when unknown.
inline bool IsPreviewPaneSize(int width, int monitorWidth) {
    if (width <= 0) return false;
    if (monitorWidth > 0) return width < kPreviewPaneMaxShareOfMonitor * monitorWidth;
    return width <= kPreviewPaneMaxWidth;
}
