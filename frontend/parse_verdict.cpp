#include "frontend/parse_verdict.h"

const char* ParseVerdictMessage(ParseVerdict verdict) {
  switch (verdict) {
    case ParseVerdict::Accepted:
      return nullptr;
    case ParseVerdict::TooLong:
      return "\r\nVardhash Error: Please shorten the length of the function's parameters.\r\n";
    case ParseVerdict::NotCarried:
      // Only where the line is rebuilt from an argument vector: an argument
      // that needs quoting but holds both kinds of quote has no form in the
      // grammar.
      return "\r\nVardhash Error: A parameter that holds a space or begins with a quote "
             "cannot hold both a double and a single quote.\r\n";
    case ParseVerdict::UnclosedDoubleQuote:
      return "Vardhash Error: No matching closing double-quote\r\n";
    case ParseVerdict::UnclosedSingleQuote:
      return "Vardhash Error: No matching closing single-quote\r\n";
    case ParseVerdict::SaltTwice:
      return "\r\nVardhash Error: Only ONE salt string is permitted.\r\n";
    case ParseVerdict::CountTwice:
      return "\r\nVardhash Error: Only ONE Iteration *or* Duration may be specified.\r\n";
    case ParseVerdict::PasswordTwice:
      return "\r\nVardhash Error: Only ONE password string may be provided.\r\n";
  }
  return nullptr;
}
