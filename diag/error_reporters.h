#pragma once
// Error reporters: one line on the log (stderr) with the message. Their callers
// carry on with their own failure paths, so nothing here stops the screen saver.

void ERRORBOX(const char* message);
void ERRORCLOSE(const char* message);
