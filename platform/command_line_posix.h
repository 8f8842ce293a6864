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
// cannot be carried. The line is still rebuilt whole, such an argument
// written in double quotes, so that its length is known: an over-long line
// is refused for its length first, whatever it holds.
#ifndef VARDHASH_PLATFORM_COMMAND_LINE_POSIX_H
#define VARDHASH_PLATFORM_COMMAND_LINE_POSIX_H

#include <string>
#include <string_view>

namespace platform {

// Appends the command-line form of one argument (not the program name) to
// *line. When it cannot be carried, appends it in double quotes, which the
// grammar would read otherwise, and returns false.
bool AppendArgument(std::string_view argument, std::string* line);

// Rebuilds the whole line from argc arguments, program name first (argc 0
// gives an empty line). Returns false when an argument cannot be carried;
// *line then holds every argument all the same, to be measured only.
bool RebuildCommandLine(int argc, const char* const* argv, std::string* line);

// Overwrites every argument after the program name with NUL bytes, in
// place, so that the process list no longer shows them. The vector itself
// and the program name stay.
void WipeArguments(int argc, char** argv);

}  // namespace platform

#endif  // VARDHASH_PLATFORM_COMMAND_LINE_POSIX_H
