#pragma once
// What a view needs of the framebuffer it draws into.
struct PixelFormat {
    bool doubleBuffer = true;
    int colorSize = 32;  // bits per pixel; 8 each for red, green and blue
    int depthSize = 16;
    bool accelerated = true;  // preferred, not required: a software renderer is taken
};
