#pragma once
// The configuration sheet's window and controls: thin wrappers over GTK
// widgets that offer what the sheet relies on (states, integer values, the
// selected item, colours, enabling), and the interface file that creates
// them and connects them to their owner by name.
// platform/gtk/ uses GTK 3 and the platform seam headers only; the sheet's rules live in
// sheet/configure_sheet.*.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

struct _GtkWidget;
struct _GtkBuilder;

// A control of the sheet: every one can be enabled and disabled; disabling keeps its value.
class Control {
public:
    explicit Control(_GtkWidget* widget) : widget_(widget) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    void setEnabled(bool enabled);
    bool isEnabled() const;
    // Words the control is known by: a check box's own, or else those of the labels that
    // name it (their mnemonic widget). The underlined letter (Alt and it moves here) stays the one the file gave,
    // where the new words have it.
    void setLabel(const std::string& text);
    std::string label() const;
    // The GTK widget (for the host and for tests).
    _GtkWidget* widget() const { return widget_; }

private:
    _GtkWidget* widget_;
};

// A check box: state 1 is on, 0 off.
class CheckBox : public Control {
public:
    using Control::Control;
    void setState(int state);
    int state() const;
};

// A slider holding a whole number; it keeps its value within its range.
class IntegerField : public Control {
public:
    using Control::Control;
    // A value outside the range is brought to its nearer end.
    void setValue(int value);
    int value() const;
    // The range, with steps of a hundredth of it for the arrow keys and a tenth for Page Up
    // and Page Down.
    void setRange(int min, int max);
    int minValue() const;
    int maxValue() const;
    // The words under the slider's left and right ends; inverted, max is at the left.
    void setEnds(const std::string& left, const std::string& right, bool inverted);
    // Draws the value beside the slider: zero as zeroText, others through format ("%d fps").
    void showValue(std::string zeroText, std::string format);
    // The words drawn for a value (what showValue set up; the number alone before it).
    std::string valueText(int value) const;

private:
    std::string zeroText_, format_ = "%d";
};

// A pop-up menu of items; the selected item is known by its index.
class ChoiceBox : public Control {
public:
    using Control::Control;
    // An index that names no item leaves no item selected.
    void select(int index);
    // -1 when no item is selected.
    int selectedIndex() const;
    int itemCount() const;
    // The items' words, in order; the selection is kept by index.
    void setItems(const std::vector<std::string>& items);
    std::string itemText(int index) const;
};

// A colour button's colour in RGB, each component 0.0 to 1.0.
struct SheetColour {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 1.0;
};

// A colour button; its colour is always RGB.
class ColourButton : public Control {
public:
    using Control::Control;
    void setColor(const SheetColour& color);
    SheetColour color() const;
};

// A one-line text field holding UTF-8.
class TextEntry : public Control {
public:
    using Control::Control;
    void setText(const std::string& text);
    std::string text() const;
    // The most bytes of UTF-8 it holds. A change that would make the text longer (typed or
    // pasted) is refused whole rather than cut, and the entry shows `refusal` (an icon whose
    // tip says it) until it takes a change.
    void setMostBytes(size_t bytes, std::string refusal);
    // The refusal shown, "" when none is.
    std::string refusalShown() const;

private:
    void refuseLongerThanMost(const char* added, int addedBytes);

    size_t mostBytes_ = 0;
    std::string refusal_;
};

// A font button offering font families only (no style or size).
class FontButton : public Control {
public:
    explicit FontButton(_GtkWidget* widget);
    // Shows this family; any text is kept as it is (a font file's path too), for family() to
    // give back until another is picked.
    void setFamily(const std::string& family);
    // The family shown; "" when none is.
    std::string family() const;
};

// The pane the live preview draws into: a drawing area with a native window of its own,
// whose id the window system adopts as it adopts XScreenSaver's window.
class PreviewPane : public Control {
public:
    explicit PreviewPane(_GtkWidget* widget);
    // Gives the pane's window this X visual (before nativeWindow), as OpenGL needs it;
    // false when the screen has no such visual.
    bool useVisual(unsigned long visualId);
    // Realizes the pane (and its window) and returns its X window id; 0 when the
    // display is not X11 or the pane cannot have a window of its own.
    unsigned long nativeWindow();
    // Device pixels per GTK unit (GDK_SCALE).
    int scaleFactor() const;
    // The size the pane asks for, in GTK units.
    void setMinimumSize(int width, int height);
};

// The sheet's window. Ending the sheet hides it (it is kept for the next
// opening) and tells the host.
class SheetWindow {
public:
    explicit SheetWindow(_GtkWidget* window);
    ~SheetWindow();
    SheetWindow(const SheetWindow&) = delete;
    SheetWindow& operator=(const SheetWindow&) = delete;

    enum class Response { Cancel = 0, Save = 1 };

    // Shows the window and raises it; the first time at its file's default size, shrunk
    // to fit the work area of the monitor it opens on (never below what it needs).
    void present();
    bool isVisible() const;
    // The host's end: hides the window, then calls the host's handler.
    void end(Response response);
    void setEndHandler(std::function<void(Response)> handler) { endHandler_ = std::move(handler); }
    // What closing the window from the window manager does (the sheet's cancel); without it the
    // window only hides.
    void setCloseAction(std::function<void()> action) { closeAction_ = std::move(action); }
    void close();

    _GtkWidget* widget() const { return window_; }

private:
    _GtkWidget* window_;
    unsigned long deleteHandler_ = 0;
    bool fitted_ = false;
    std::function<void(Response)> endHandler_;
    std::function<void()> closeAction_;
};

// An interface file: the window and controls it describes, connected to the
// owner's members by object id and to the owner's actions by handler name.
class InterfaceFile {
public:
    // Where a control is to be stored: the owner's member of the control's kind.
    using Member = std::variant<SheetWindow**, CheckBox**, IntegerField**, ChoiceBox**, ColourButton**, PreviewPane**,
                                TextEntry**, FontButton**>;
    using Action = std::function<void(void* sender)>;
    // A control the file may lack: made with these words at the foot of the group (a grid or
    // a vertical box of the file, by id), and connected to the action whenever it changes.
    struct MadeControl {
        std::string group;
        std::string label;
        std::string tooltip;
        std::string action;
    };
    struct Owner {
        std::vector<std::pair<std::string, Member>> members;            // object id -> member
        std::vector<std::pair<std::string, Action>> actions;            // handler name -> action
        std::vector<std::pair<std::string, MadeControl>> madeIfAbsent;  // object id -> how to make it
    };

    ~InterfaceFile();
    InterfaceFile(const InterfaceFile&) = delete;
    InterfaceFile& operator=(const InterfaceFile&) = delete;

    // Loads `name`.ui found through DataFilePath, making the members it lacks that the owner
    // says how to make. Nothing, with every member left as it was, when the file is missing or
    // unreadable, when a member's object is absent (and not to be made) or of another kind, when
    // a made control's group is not in the file, or when a handler in the file names no action;
    // *error then says why.
    static std::unique_ptr<InterfaceFile> load(const std::string& name, const Owner& owner,
                                               std::string* error = nullptr);

    // The file's object of this id (GObject*), or null.
    void* object(const std::string& id) const;
    const std::string& path() const { return path_; }

    // The most actions an owner can connect.
    static constexpr int kMaxActions = 12;
    void fire(int index, void* sender);

private:
    InterfaceFile() = default;

    _GtkBuilder* builder_ = nullptr;
    std::string path_;
    std::vector<std::unique_ptr<SheetWindow>> windows_;
    std::vector<std::unique_ptr<Control>> controls_;
    std::vector<Action> actions_;
};
