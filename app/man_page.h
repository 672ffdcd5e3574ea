#pragma once
// The manual page korvel3d.6, written from the table of options. It names no install
// prefix: the data files are described relative to the program, which finds them so.
#include <string>

std::string ManPage();
