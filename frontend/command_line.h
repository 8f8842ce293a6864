// ParseCommandLine: reads the process's raw command line into Settings.
// The grammar of the line is in frontend/command_tokenizer.h, the forms of
// the tokens in frontend/token_classifier.h.
#ifndef VARDHASH_FRONTEND_COMMAND_LINE_H
#define VARDHASH_FRONTEND_COMMAND_LINE_H

#include <cstdint>

// The longest command line accepted, program name included, its NUL not
// counted. It bounds every token, so the fixed buffers cannot overflow.
inline constexpr uint32_t MaxCommandLineLength = 300;

// Parses raw (NUL-terminated, program name first) into Settings: rejects a
// line longer than MaxCommandLineLength, skips the program name, and hands
// each token to ClassifyToken through TokenBuffer. With no parameter at all
// it writes the usage text. Returns only when the whole line was accepted;
// any error writes its message and ends the process with exit code 1.
// carried false stands for a line the platform could not rebuild, given for
// its length: an error unless the line is too long, which comes first.
void ParseCommandLineText(const char* raw, bool carried = true);

// ParseCommandLineText of the platform's command line.
void ParseCommandLine();

#endif  // VARDHASH_FRONTEND_COMMAND_LINE_H
