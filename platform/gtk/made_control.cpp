/*
 * Builds a GTK control that the sheet's interface file lacks and places it at the foot of a named
 * group. A GtkGrid gets label and control side by side on a new row; a vertical GtkBox gets a row
 * of its own. NewControl maps each MadeKind to a widget, FootOf finds the grid's first free row,
 * and LabelFor makes a mnemonic label aimed at the control. The control is then exposed to the
 * builder under its id, so lookups by id find it as if the file held it. ChangedSignal names the
 * signal to connect for each kind.
 */
#include "platform/gtk/made_control.h"

#include <gtk/gtk.h>

#include <algorithm>

namespace {

GtkWidget* NewControl(MadeKind kind, const std::string& label) {
    switch (kind) {
        case MadeKind::Check: return gtk_check_button_new_with_mnemonic(label.c_str());
        case MadeKind::Slider: {
            // The slider starts at 0..1 with whole steps, no decimals, rounding to integers, and
            // its value drawn on the right.
            GtkWidget* scale = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 1, 1);
            gtk_scale_set_digits(GTK_SCALE(scale), 0);
            gtk_range_set_round_digits(GTK_RANGE(scale), 0);
            gtk_scale_set_value_pos(GTK_SCALE(scale), GTK_POS_RIGHT);
            return scale;
        }
        case MadeKind::Choice: return gtk_combo_box_text_new();
        case MadeKind::Colour: return gtk_color_button_new();
        case MadeKind::Text: return gtk_entry_new();
        case MadeKind::Font: return gtk_font_button_new();
    }
    // This is reached only for a value outside the enumerators.
    return nullptr;
}

// The first row below every child of the grid.
int FootOf(GtkGrid* grid) {
    // An empty grid gives row 0. With children at top 0, height 1 and at top 1, height 2, the foot
    // is 3.
    int foot = 0;
    GList* children = gtk_container_get_children(GTK_CONTAINER(grid));
    for (GList* child = children; child; child = child->next) {
        int top = 0, height = 0;
        gtk_container_child_get(GTK_CONTAINER(grid), GTK_WIDGET(child->data), "top-attach", &top, "height", &height,
                                nullptr);
        foot = std::max(foot, top + height);
    }
    g_list_free(children);
    return foot;
}

// The control's own words, or a label beside it that names it (Alt and its letter move there).
GtkWidget* LabelFor(GtkWidget* control, const std::string& label) {
    GtkWidget* words = gtk_label_new_with_mnemonic(label.c_str());
    // The label's mnemonic moves focus to the control, so Alt plus the letter reaches it.
    gtk_label_set_mnemonic_widget(GTK_LABEL(words), control);
    gtk_label_set_xalign(GTK_LABEL(words), 0);
    return words;
}

}  // namespace

GtkWidget* MakeControl(GtkBuilder* builder, MadeKind kind, const std::string& id, const std::string& group,
                       const std::string& label, const std::string& tooltip, std::string* error) {
    GObject* place = gtk_builder_get_object(builder, group.c_str());
    // The group must be a grid or a vertical box. A missing id, a horizontal box or any other
    // widget is refused.
    const bool grid = place && GTK_IS_GRID(place);
    const bool column =
        place && GTK_IS_BOX(place) && gtk_orientable_get_orientation(GTK_ORIENTABLE(place)) == GTK_ORIENTATION_VERTICAL;
    if (!grid && !column) {
        if (error) *error = "no grid or column \"" + group + "\" for the control \"" + id + "\"";
        return nullptr;
    }
    GtkWidget* control = NewControl(kind, label);
    gtk_widget_set_hexpand(control, TRUE);
    if (!tooltip.empty()) gtk_widget_set_tooltip_text(control, tooltip.c_str());
    // Check buttons were made with their own mnemonic words, so they get no separate label.
    const bool labelled = kind != MadeKind::Check;
    if (grid) {
        const int row = FootOf(GTK_GRID(place));
        if (labelled) {
            gtk_grid_attach(GTK_GRID(place), LabelFor(control, label), 0, row, 1, 1);
            gtk_grid_attach(GTK_GRID(place), control, 1, row, 1, 1);
        } else {
            // A check button spans both grid columns.
            gtk_grid_attach(GTK_GRID(place), control, 0, row, 2, 1);
        }
    } else if (labelled) {
        GtkWidget* line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
        gtk_box_pack_start(GTK_BOX(line), LabelFor(control, label), FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(line), control, TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(place), line, FALSE, FALSE, 0);
    } else {
        gtk_box_pack_start(GTK_BOX(place), control, FALSE, FALSE, 0);
    }
    // Showing the parent also shows the new label. The parent is the grid, the horizontal line, or
    // the column for a bare check button.
    gtk_widget_show_all(gtk_widget_get_parent(control));
    // After this, gtk_builder_get_object with the id returns the control like any object from the
    // file.
    gtk_builder_expose_object(builder, id.c_str(), G_OBJECT(control));
    return control;
}

const char* ChangedSignal(MadeKind kind) {
    switch (kind) {
        case MadeKind::Check: return "toggled";
        case MadeKind::Slider: return "value-changed";
        case MadeKind::Choice:
        case MadeKind::Text: return "changed";
        case MadeKind::Colour: return "color-set";
        case MadeKind::Font: return "font-set";
    }
    // This fallback is for a value outside the enumerators.
    return "changed";
}
