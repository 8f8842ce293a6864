// Rebuilding a raw command line from an argument vector, for systems that
// hand a program its arguments one by one. Plain string work, built on every
// system so it can be tested everywhere.
//
// The line is written so that the program's command-line grammar (see
// frontend/command_tokenizer.h) gives back every argument as exactly that
// token:
//   - argv[0], the program name, in double quotes when it holds a space or a
//     double quote; double quotes inside it are left out, since the name is
//     only skipped and never read;
//   - each further argument after one space: an empty one as two double
//     quotes; one without a space that does not begin with a quote
//     character as it is; otherwise in double quotes when it holds no double
//     quote, else in single quotes when it holds no single quote.
// An argument that fits none of these (it needs quotes but holds both kinds)
// cannot be carried.
#ifndef VARDHASH_PLATFORM_COMMAND_LINE_POSIX_H
#define VARDHASH_PLATFORM_COMMAND_LINE_POSIX_H

#include <string>
#include <string_view>

namespace platform {

// Appends the command-line form of one argument (not the program name) to
// *line. Returns false, appending nothing, when it cannot be carried.
bool AppendArgument(std::string_view argument, std::string* line);

// Rebuilds the whole line from argc arguments, program name first (argc 0
// gives an empty line). Returns false when an argument cannot be carried;
// *line is then unspecified.
bool RebuildCommandLine(int argc, const char* const* argv, std::string* line);

}  // namespace platform

#endif  // VARDHASH_PLATFORM_COMMAND_LINE_POSIX_H
