/*
 * Checks how ImageAlert and ShowCriticalAlert reach the user. An AlertCapture records each alert
 * while it is alive, and nested captures hand back to the outer one when they end. With no
 * display, the plain handler and the dialog handler both write a single stderr line. Under GTK,
 * the dialog handler shows a modal message dialog. AnswerDialog, run by a timer on the loop the
 * dialog blocks in, records that dialog into a SeenDialog and answers it with OK.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "base/alert.h"
#include "platform/gtk/alert_dialog.h"
#include "resources/tga_loader.h"
#include "tests/support/alert_capture.h"
#include "tests/support/environment.h"

namespace {

// Format directives pass through untouched: the text is never used as a format. Arguments are
// given as text first, then title.
TEST(ImageAlertTest, PassesTitleAndTextVerbatim) {
    AlertCapture alerts;
    ImageAlert("100% %s %n", "Invalid Image");
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0], (CapturedAlert{"Invalid Image", "100% %s %n"}));
}

// While inner lives it takes every alert. Once it ends, alerts go to outer again.
TEST(ImageAlertTest, CapturesNestAndRestore) {
    AlertCapture outer;
    {
        AlertCapture inner;
        ImageAlert("inner", "ERROR");
        EXPECT_EQ(inner.alerts.size(), 1u);
    }
    ImageAlert("outer", "ERROR");
    ASSERT_EQ(outer.alerts.size(), 1u);
    EXPECT_EQ(outer.alerts[0].text, "outer");
}

// Where no one can answer a dialog, the alert is one line on stderr; the dialog
// handler says the same until GTK has a display.
TEST(ImageAlertTest, WithoutADisplayWritesOneLineToStderr) {
    // Before GTK has a display, the dialog handler must print exactly what the plain handler
    // prints.
    for (bool dialogs : {false, true}) {
        SetAlertHandler(dialogs ? DialogAlertHandler() : AlertHandler());
        testing::internal::CaptureStderr();
        ImageAlert("TGA file be type 2 or type 10 ", "Invalid Image");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "korvel3d: Invalid Image: TGA file be type 2 or type 10 \n");
        // Paragraphs run on in the one line.
        testing::internal::CaptureStderr();
        ShowCriticalAlert("The settings could not be saved", "They apply to this run only.\n\nThe disk is full.");
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "korvel3d: The settings could not be saved: They apply to this run only. The disk is full.\n");
    }
    // Clears the handler set above so later tests do not inherit it.
    SetAlertHandler(nullptr);
}

struct SeenDialog {
    int polls = 0;
    bool found = false;
    std::string title, text;
    GtkMessageType type = GTK_MESSAGE_OTHER;
    bool modal = false;
    std::string okLabel;
    // This starts true, so the check below must actively find no Cancel or Close button.
    bool otherButton = true;
};

// Finds the alert's dialog while it runs, records it and presses "OK".
gboolean AnswerDialog(gpointer data) {
    auto* seen = static_cast<SeenDialog*>(data);
    // The count is capped at 200 polls, 10 seconds at 50 ms each, before giving up.
    ++seen->polls;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        if (!GTK_IS_MESSAGE_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
        GtkDialog* dialog = GTK_DIALOG(w->data);
        seen->found = true;
        seen->title = gtk_window_get_title(GTK_WINDOW(dialog));
        gchar* text = nullptr;
        g_object_get(dialog, "text", &text, "message-type", &seen->type, nullptr);
        seen->text = text ? text : "";
        g_free(text);
        seen->modal = gtk_window_get_modal(GTK_WINDOW(dialog));
        if (GtkWidget* ok = gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_OK)) {
            seen->okLabel = gtk_button_get_label(GTK_BUTTON(ok));
        }
        seen->otherButton = gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_CANCEL) != nullptr ||
                            gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_CLOSE) != nullptr;
        // Answering ends the dialog's run so ImageAlert returns. Returning REMOVE stops the timer.
        gtk_dialog_response(dialog, GTK_RESPONSE_OK);
        g_list_free(windows);
        return G_SOURCE_REMOVE;
    }
    g_list_free(windows);
    return seen->polls < 200 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

TEST(ImageAlertTest, InTheProgramItIsAModalErrorDialogWithOneOkButton) {
    REQUIRE_ENVIRONMENT(gtk_init_check(nullptr, nullptr),
                        "no X display to open a dialog on (run under xvfb-run, as `make test` does)");
    SetAlertHandler(DialogAlertHandler());
    SeenDialog seen;
    // ImageAlert blocks while the dialog runs, so the timer fires inside the dialog's loop.
    const guint source = g_timeout_add(50, AnswerDialog, &seen);
    ImageAlert("Could not read image data", "ERROR");
    SetAlertHandler(nullptr);
    // If no dialog appeared, the timer may still be queued; removing it keeps it from reading seen
    // after the test returns.
    if (!seen.found) g_source_remove(source);
    ASSERT_TRUE(seen.found) << "no dialog was shown";
    EXPECT_EQ(seen.title, "ERROR");
    EXPECT_EQ(seen.text, "Could not read image data");
    EXPECT_EQ(seen.type, GTK_MESSAGE_ERROR);
    EXPECT_TRUE(seen.modal);
    // The underscore is GTK's mnemonic marker.
    EXPECT_EQ(seen.okLabel, "_OK");
    EXPECT_FALSE(seen.otherButton);
}

}  // namespace
