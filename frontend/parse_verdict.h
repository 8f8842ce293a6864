// How reading a command line ended: accepted, or the first error met. The
// program writes the error's message and ends with exit code 1; the
// browser's module refuses the request it could not carry instead.
#ifndef VARDHASH_FRONTEND_PARSE_VERDICT_H
#define VARDHASH_FRONTEND_PARSE_VERDICT_H

enum class ParseVerdict {
  Accepted,
  TooLong,              // longer than MaxCommandLineLength
  NotCarried,           // an argument the platform could not write as a token
  UnclosedDoubleQuote,  // the line ended before the closing double quote
  UnclosedSingleQuote,  // the line ended before the closing single quote
  SaltTwice,            // a second salt
  CountTwice,           // a count or duration after either
  PasswordTwice,        // a second password
};

// The program's message for an error, CR LF included; null for Accepted.
const char* ParseVerdictMessage(ParseVerdict verdict);

#endif  // VARDHASH_FRONTEND_PARSE_VERDICT_H
