#pragma once
// What a view needs of the framebuffer it draws into.
struct PixelFormat {
    bool doubleBuffer = true;
    int colorSize = 32;  // bits per pixel; 8 each for red, green and blue
    int depthSize = 16;
    bool accelerated = true;  // preferred, not required: a software renderer is taken
};

// The bits of each of red, green and blue a colour size asks of a visual or an EGL config.
inline int ChannelBits(int colorSize) { return colorSize >= 24 ? 8 : colorSize >= 15 ? 5 : 1; }
