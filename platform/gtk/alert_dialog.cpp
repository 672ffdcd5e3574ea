#include "platform/gtk/alert_dialog.h"

#include <gtk/gtk.h>

AlertHandler DialogAlertHandler() {
    return [](const std::string& title, const std::string& text) {
        // gdk_display_get_default is null until gtk_init has opened a display.
        if (!gdk_display_get_default()) {
            PrintAlertLine(title, text);
            return;
        }
        // "%s" keeps the text verbatim: it is never read as a format.
        GtkWidget* dialog =
            gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", text.c_str());
        gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
        gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
        gtk_dialog_run(GTK_DIALOG(dialog));
        gtk_widget_destroy(dialog);
    };
}
