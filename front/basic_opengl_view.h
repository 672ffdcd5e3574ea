#pragma once
// The drawing surface of one saver instance: its OpenGL context on the host's
// surface, the fixed GL state, the scene driver it owns, the textures, the
// tick timing and the redraw.
#include <memory>

#include "platform/gl_surface.h"
#include "platform/rect.h"
#include "scene/frame_rate_text.h"
#include "scene/scene_driver.h"

// The resource archive: the glyph atlas and the other textures.
inline constexpr char kResourceArchive[] = "quimble.drovanets";

class BasicOpenGLView {
public:
    explicit BasicOpenGLView(GLSurface& surface);
    ~BasicOpenGLView();
    BasicOpenGLView(const BasicOpenGLView&) = delete;
    BasicOpenGLView& operator=(const BasicOpenGLView&) = delete;

    // Double-buffered, 32-bit colour, 16-bit depth, accelerated where there is a choice.
    static PixelFormat basicPixelFormat();

    // Makes the view's context on its surface; false when the surface can give none.
    bool createContext();
    GLContext* openGLContext() const { return context_.get(); }

    // The view's own coordinates: origin (0, 0), the surface's size when the view was made or last resized.
    Rect bounds() const { return {0, 0, frame_.width, frame_.height}; }
    // A new size; the driver takes it at the next redraw.
    void setFrameSize(float width, float height);

    void Setup();
    void prepareOpenGL();
    void animateSS();
    void drawFrame();
    void resizeGL();
    void reshape();

    void setStartTime();
    // Wall-clock seconds since setStartTime.
    double getElapsedTime() const;

    bool fGLInit = false;
    bool fAnimate = false;
    double animtime = 0.0;
    bool isPreview = false;
    Rect Scrn;
    SSMAIN* ssMain = nullptr;
    double startTime = 0.0;  // the wall clock at setStartTime; the random seed is its whole seconds

    // Makes the context current; false (and no more drawing) once the surface is gone.
    bool makeCurrent();

    // -fps: every frame from now on also shows this view's frame rate and the process's
    // CPU load over the scene. Off, nothing more is drawn.
    void showFrameRate() { frameRate_ = std::make_unique<FrameRateText>(); }
    bool showsFrameRate() const { return frameRate_ != nullptr; }

private:
    GLSurface& surface_;
    std::unique_ptr<GLContext> context_;
    Rect frame_;
    bool lost_ = false;
    std::unique_ptr<FrameRateText> frameRate_;
};
