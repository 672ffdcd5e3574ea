#pragma once
// Turns a font's name, as people and programs write it, into the file fontconfig draws it
// with. Accepted: a family ("DejaVu Sans Mono"), a name fontconfig's configuration maps to
// fonts ("Sans", "Serif", "Monospace", "Helvetica"), a fontconfig pattern
// ("DejaVu Sans Mono:style=Bold"), a family followed by its style as GTK's font chooser and
// fc-list write it ("DejaVu Sans Bold"), and a face's full name. fontconfig always answers
// some font, so an answer that none of these explains counts as no answer.
#include <string>

// The font file; empty when no installed font goes by `name`.
std::string FontFileNamed(const std::string& name);
