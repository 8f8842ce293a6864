// What the derivation writes, kept for the page: the web build's platform
// seam (web_platform.cpp) collects every write into one buffer instead of
// a console, and the module hands the bytes to JavaScript.
#ifndef VARDHASH_WEB_WEB_OUTPUT_H
#define VARDHASH_WEB_WEB_OUTPUT_H

#include <cstdint>

// Empties the buffer before a derivation.
void ClearWebOutput();

// Overwrites the buffer's bytes (the report echoes the password) and the
// front end's line buffer, through which the report's numbers and the key
// were formatted, then empties it.
void WipeWebOutput();

// The bytes written since the last ClearWebOutput, and their count.
const uint8_t* WebOutputBytes();
uint32_t WebOutputLength();

#endif  // VARDHASH_WEB_WEB_OUTPUT_H
