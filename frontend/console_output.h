// Console output and input: every text of the program goes to OutputHandle
// through these routines, one write per call, unbuffered, so the text is
// out when the process ends. Write results are never examined.
#ifndef VARDHASH_FRONTEND_CONSOLE_OUTPUT_H
#define VARDHASH_FRONTEND_CONSOLE_OUTPUT_H

#include <cstdint>

// Writes a NUL-terminated 8-bit text, without its NUL, as one write.
void WriteText(const char* text);

// Writes CR LF.
void WriteCrLf();

// Writes an error message, wipes what the front end holds of the password
// (frontend/front_end_secrets.h) and ends the process with exit code 1.
[[noreturn]] void WriteErrorAndExit(const char* message);

// Writes the usage text, exactly its bytes, as one write.
void PrintUsage();

// Writes the 32 bytes as 64 lowercase hexadecimal digits, formatted in
// LineBuffer; no line break follows.
void WriteHex32(const uint8_t* bytes);

// The prompt of WaitForEnter.
inline constexpr char EnterPrompt[] = "\r\n ... press ENTER to exit.\r\n";

// Writes the ENTER prompt and reads one line from the console; returns at
// once when standard input is not a console. What was read is not used.
void WaitForEnter();

#endif  // VARDHASH_FRONTEND_CONSOLE_OUTPUT_H
