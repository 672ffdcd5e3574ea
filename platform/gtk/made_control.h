#pragma once
// A control of the sheet that its interface file does not hold, made in one of the file's
// groups, so that a new setting shows in the sheet without an edit of the file.
#include <string>

struct _GtkWidget;
struct _GtkBuilder;

enum class MadeKind { Check, Slider, Choice, Colour, Text, Font };

// Makes the control at the foot of the group `group` (a GtkGrid: label and control side by
// side, a check box across both columns; a vertical GtkBox: a row of its own), shown, with
// its words and tooltip, and tells the builder its id. Null, with *error set, when the file
// has no such group.
_GtkWidget* MakeControl(_GtkBuilder* builder, MadeKind kind, const std::string& id, const std::string& group,
                        const std::string& label, const std::string& tooltip, std::string* error);
// The signal a control of this kind sends when the user changes it.
const char* ChangedSignal(MadeKind kind);
