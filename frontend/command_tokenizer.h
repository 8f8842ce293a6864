// The command-line tokenizer: splits a raw command line (program name
// first, NUL-terminated, as the system hands it over) into tokens. Pure text
// work: nothing here copies, stores or reports.
//
// Grammar of the raw line:
//   - The program name comes first. One that begins with a double quote runs
//     through the next double quote and then on to the next space (further
//     double quotes are ordinary characters); any other name ends at the
//     first space. The space that ends the name is consumed. A line that
//     begins with a space has an empty name.
//   - Tokens are separated by spaces (0x20) only; a tab or any other
//     character belongs to a token.
//   - "..." holds every character up to the next double quote, spaces and
//     single quotes included; '...' likewise up to the next single quote.
//     There is no escape character. The quotes are not part of the token,
//     and a token may follow a closing quote without a space.
//   - Any other character opens an unquoted token that runs up to the next
//     space or the end; quote characters inside it are ordinary characters.
#ifndef VARDHASH_FRONTEND_COMMAND_TOKENIZER_H
#define VARDHASH_FRONTEND_COMMAND_TOKENIZER_H

#include <string_view>

// Returns the place right after the program name and the space that ends
// it, or the terminating NUL when the name takes the whole line.
const char* SkipProgramName(const char* line);

enum class ScanResult {
  Token,                // *token holds the next token
  End,                  // the line holds no further token
  UnclosedDoubleQuote,  // the NUL came before the closing double quote
  UnclosedSingleQuote,  // the NUL came before the closing single quote
};

// Scans the next token from *cursor and advances *cursor past it (and past
// the space that ends an unquoted token). *token points into the line.
ScanResult ScanToken(const char** cursor, std::string_view* token);

#endif  // VARDHASH_FRONTEND_COMMAND_TOKENIZER_H
