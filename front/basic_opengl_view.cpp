#include "front/basic_opengl_view.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/clock.h"
#include "base/data_files.h"
#include "base/log_once.h"

namespace {
constexpr size_t kPathBufferSize = 16384;

}  // namespace

BasicOpenGLView::BasicOpenGLView(GLSurface& surface) : surface_(surface), frame_(surface.contentBounds()) {
    frame_.x = frame_.y = 0;
}

BasicOpenGLView::~BasicOpenGLView() {
    if (ssMain) {
        // The driver's textures belong to this view's context; a lost surface took them with it.
        if (makeCurrent()) ssMain->Cleanup();
        delete ssMain;
        ssMain = nullptr;
    }
}

PixelFormat BasicOpenGLView::basicPixelFormat() {
    PixelFormat format;
    format.doubleBuffer = true;
    format.colorSize = 32;
    format.depthSize = 16;
    format.accelerated = true;
    return format;
}

bool BasicOpenGLView::createContext() {
    context_ = surface_.createContext(basicPixelFormat());
    return context_ != nullptr;
}

bool BasicOpenGLView::makeCurrent() {
    if (!context_ || lost_) return false;
    // Drawing on after a failure would draw into whichever context is current: another view's.
    if (!context_->makeCurrent()) lost_ = true;
    return !lost_;
}

void BasicOpenGLView::setFrameSize(float width, float height) {
    frame_.width = width;
    frame_.height = height;
}

void BasicOpenGLView::Setup() {
    const Rect rect = bounds();
    // GL work below (textures, blend state) goes to this view's context.
    makeCurrent();
    setStartTime();
    // Through a signed 64-bit value: a clock set before 2001 gives a negative time,
    // which has no defined conversion straight to an unsigned type.
    srand(static_cast<uint32_t>(static_cast<int64_t>(startTime)));

    if (ssMain) {
        ssMain->Cleanup();
        delete ssMain;
        ssMain = nullptr;
    }
    ssMain = new SSMAIN(static_cast<int32_t>(rect.width));
    ssMain->Setup(isPreview, static_cast<int32_t>(rect.width), static_cast<int32_t>(rect.height));

    // A path that does not fit the buffer counts as not found.
    char path[kPathBufferSize] = "";
    const std::string found = DataFilePath(kResourceArchive);
    if (found.empty()) {
        // Said once, however many views the host makes: they draw what they can without it.
        LogOnce::process().say(LogLevel::Warning, "%s; the glyphs are drawn as plain blocks",
                               DataFileMissing(kResourceArchive).c_str());
    }
    if (found.size() < kPathBufferSize) std::memcpy(path, found.c_str(), found.size() + 1);
    LoadDriverTextures(ssMain, path);

    fAnimate = true;
    animtime = SecondsNow();
}

void BasicOpenGLView::prepareOpenGL() {
    if (!makeCurrent()) return;
    context_->setSwapInterval(1);

    glShadeModel(GL_SMOOTH);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    if (ssMain && ssMain->CODE) {
        const colour4d& bg = ssMain->CODE->BGCol;
        glClearColor(bg.r, bg.g, bg.b, 0.0f);
    }
}

void BasicOpenGLView::animateSS() {
    if (!ssMain) return;
    // A monotonic clock: setting the wall clock back cannot run the scene backwards.
    const double now = SecondsNow();
    const double interval = now - animtime;
    if (interval > 10.0) {
        animtime = SecondsNow();
        return;
    }
    ssMain->Update(interval);
    animtime = SecondsNow();
    drawFrame();
}

void BasicOpenGLView::drawFrame() {
    if (!ssMain || !makeCurrent()) return;
    if (!fGLInit) prepareOpenGL();
    fGLInit = true;
    resizeGL();
    reshape();
    ssMain->Draw();
    if (frameRate_) {
        // The real clock even where frame times are stepped (--render): what drawing takes.
        frameRate_->countFrame(RealSecondsNow(), ProcessCPUSeconds());
        frameRate_->draw(ssMain->WIDTH, ssMain->HEIGHT);
    }
    if (surface_.inLiveResize() && !fAnimate)
        glFlush();
    else
        context_->swapBuffers();
}

void BasicOpenGLView::resizeGL() {
    const Rect rect = bounds();
    if (rect.width != Scrn.width || rect.height != Scrn.height) {
        Scrn.width = rect.width;
        Scrn.height = rect.height;
        glViewport(0, 0, static_cast<GLsizei>(rect.width), static_cast<GLsizei>(rect.height));
        if (ssMain) ssMain->SetSize(static_cast<int32_t>(rect.width), static_cast<int32_t>(rect.height));
    }
}

void BasicOpenGLView::reshape() {
    const Rect rect = bounds();
    if (!makeCurrent()) return;
    Scrn.width = rect.width;
    Scrn.height = rect.height;
    glViewport(0, 0, static_cast<GLsizei>(rect.width), static_cast<GLsizei>(rect.height));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A minimised view has no height: keep the aspect finite (the driver draws nothing then).
    const float aspect = Scrn.height > 0 ? Scrn.width / Scrn.height : 1.0f;
    gluPerspective(45.0, aspect, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void BasicOpenGLView::setStartTime() { startTime = WallClockSeconds(); }

double BasicOpenGLView::getElapsedTime() const { return WallClockSeconds() - startTime; }
