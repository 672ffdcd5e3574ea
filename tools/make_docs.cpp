// make_docs xml OUT | man OUT: writes XScreenSaver's settings file or the manual page
// from the program's table of options, so neither can drift from what the program accepts.
#include <cstring>
#include <string>

#include "app/man_page.h"
#include "app/xscreensaver_xml.h"
#include "base/log.h"
#include "base/new_file.h"

int main(int argc, char** argv) {
    SetLogProgramName("make_docs");
    std::string text;
    if (argc == 3 && !std::strcmp(argv[1], "xml")) {
        text = XScreenSaverXml();
    } else if (argc == 3 && !std::strcmp(argv[1], "man")) {
        text = ManPage();
    } else {
        Log(LogLevel::Error, "usage: make_docs xml OUT | make_docs man OUT");
        return 2;
    }
    FileWriteOptions readable;
    readable.mode = 0666;
    if (const FileWrite written = WriteFileAtomically(argv[2], text.data(), text.size(), readable); !written) {
        Log(LogLevel::Error, "cannot write %s: %s", argv[2], written.why().c_str());
        return 1;
    }
    return 0;
}
