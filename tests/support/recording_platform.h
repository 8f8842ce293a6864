// A recording implementation of the platform seam for unit tests, linked
// instead of the real one (library vardhash_test_platform). It captures what
// the program writes, serves a command line and counter values that the
// test sets, and turns ExitProcess into a C++ exception carrying the code,
// so a test can run a path that ends the process and look at what it left.
#ifndef VARDHASH_TESTS_SUPPORT_RECORDING_PLATFORM_H
#define VARDHASH_TESTS_SUPPORT_RECORDING_PLATFORM_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace test_platform {

// Thrown by ExitProcess.
struct ProcessExit {
  uint32_t code;
};

// Back to the defaults: nothing recorded, command line "vardhash", counter
// frequency 1,000,000,000, counter reading 0.
void Reset();

// Every byte written to the standard output handle, and each write apart.
const std::string& Output();
const std::vector<std::string>& Writes();
// Writes to any handle other than standard output (there should be none).
int ForeignWrites();

// The last title set, and how many times one was set.
const std::string& Title();
int TitleSets();

// How many console reads were made, and with what capacity the last one.
int ConsoleReads();
uint32_t LastReadCapacity();

// The raw command line CommandLine() returns; carried false stands for an
// argument vector that could not be rebuilt, line then giving its length.
void SetCommandLine(const char* line, bool carried = true);
// How many times the program had the platform forget the command line.
int CommandLineForgotten();

void SetCounterFrequency(uint64_t ticks_per_second);
// Every counter read calls reader.
void SetCounter(std::function<uint64_t()> reader);
// Each counter read takes the next value; after the last one it repeats.
void QueueCounterValues(std::vector<uint64_t> values);
int CounterReads();

// What the program did through the seam, in the order it did it: a
// WriteEvent for every write to standard output and a CounterReadEvent for
// every counter read, with whatever the test adds through Note (a stand-in
// engine's runs, say) in between.
inline constexpr char WriteEvent = 'w';
inline constexpr char CounterReadEvent = 'c';
const std::string& Events();
void Note(char event);

// Runs body and returns the exit code it ended the process with, or nothing
// when it returned normally.
std::optional<uint32_t> ExitCodeOf(const std::function<void()>& body);

}  // namespace test_platform

#endif  // VARDHASH_TESTS_SUPPORT_RECORDING_PLATFORM_H
