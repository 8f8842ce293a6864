// ParseCommandLine: reads the process's raw command line into Settings.
// The grammar of the line is in frontend/command_tokenizer.h, the forms of
// the tokens in frontend/token_classifier.h.
#ifndef VARDHASH_FRONTEND_COMMAND_LINE_H
#define VARDHASH_FRONTEND_COMMAND_LINE_H

#include <cstdint>

#include "frontend/parse_verdict.h"
#include "frontend/run_settings.h"

// The longest command line accepted, program name included, its NUL not
// counted. It bounds every token, so the fixed buffers cannot overflow.
inline constexpr uint32_t MaxCommandLineLength = 300;

// Reads raw (NUL-terminated, program name first) into *settings: rejects a
// line longer than MaxCommandLineLength, skips the program name, and hands
// each token to ClassifyToken through TokenBuffer, up to the end of the
// line or the first error, whose verdict it returns. Writes nothing; the
// tokens accepted before an error stay stored. carried false stands for a
// line the platform could not rebuild, given for its length: an error
// unless the line is too long, which comes first.
ParseVerdict ReadCommandLine(const char* raw, bool carried, RunSettings* settings);

// ReadCommandLine into Settings, the program's way: any error writes its
// message and ends the process with exit code 1, and a line without any
// parameter writes the usage text. Returns only when the whole line was
// accepted.
void ParseCommandLineText(const char* raw, bool carried = true);

// ParseCommandLineText of the platform's command line.
void ParseCommandLine();

#endif  // VARDHASH_FRONTEND_COMMAND_LINE_H
