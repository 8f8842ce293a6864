#include "recording_platform.h"

#include <cstring>
#include <thread>
#include <utility>

#include "platform/platform.h"
#include "usage_text.h"

namespace test_platform {
namespace {

// Defaults are what Reset restores: the command line "vardhash", marked as carried, a frequency of
// 10^9 ticks per second, and a counter that always reads 0.
struct Recording {
  std::string output;
  std::vector<std::string> writes;
  int foreign_writes = 0;
  std::string title;
  int title_sets = 0;
  int console_reads = 0;
  uint32_t last_read_capacity = 0;
  std::string command_line = "vardhash";
  bool command_line_carried = true;
  int command_line_forgotten = 0;
  uint64_t frequency = 1000000000u;
  std::function<uint64_t()> counter = [] { return uint64_t{0}; };
  int counter_reads = 0;
  std::string events;
};

// A function-local static, so it exists before first use; one instance is shared by all threads,
// not one per thread.
Recording& State() {
  static Recording recording;
  return recording;
}

// Distinct addresses stand for the module and the two standard handles.
char ModuleTag, OutputTag, InputTag;

}  // namespace

void Reset() { State() = Recording{}; }
const std::string& Output() { return State().output; }
const std::vector<std::string>& Writes() { return State().writes; }
int ForeignWrites() { return State().foreign_writes; }
const std::string& Title() { return State().title; }
int TitleSets() { return State().title_sets; }
int ConsoleReads() { return State().console_reads; }
uint32_t LastReadCapacity() { return State().last_read_capacity; }

void SetCommandLine(const char* line, bool carried) {
  State().command_line_carried = carried;
  State().command_line = line;
}

int CommandLineForgotten() { return State().command_line_forgotten; }

void SetCounterFrequency(uint64_t ticks_per_second) { State().frequency = ticks_per_second; }
void SetCounter(std::function<uint64_t()> reader) { State().counter = std::move(reader); }

// The reader returns each queued value in turn and then keeps returning the last one; an empty
// queue reads 0. For {5, 9}: 5, 9, 9, 9, and so on.
void QueueCounterValues(std::vector<uint64_t> values) {
  size_t next = 0;
  SetCounter([values = std::move(values), next]() mutable {
    const uint64_t value = values.empty() ? 0 : values[next];
    if (next + 1 < values.size()) ++next;
    return value;
  });
}

int CounterReads() { return State().counter_reads; }
const std::string& Events() { return State().events; }
void Note(char event) { State().events.push_back(event); }

// Returns the code given to ExitProcess if body ends by throwing ProcessExit, and nullopt if body
// returns; any other exception passes through.
std::optional<uint32_t> ExitCodeOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProcessExit& exit) {
    return exit.code;
  }
  return std::nullopt;
}

}  // namespace test_platform

// The seam itself, over the recording above.
namespace platform {

using test_platform::State;

Handle OwnModule() { return &test_platform::ModuleTag; }

void SetConsoleTitle(const char* title) {
  State().title = title;
  ++State().title_sets;
}

Handle StandardOutput() { return &test_platform::OutputTag; }
Handle StandardInput() { return &test_platform::InputTag; }

// Writes to any other handle are only counted. Each output write is kept twice, appended to the
// running text and as its own piece, and is noted as an event.
void WriteBytes(Handle output, const void* bytes, uint32_t len) {
  if (output != &test_platform::OutputTag) {
    ++State().foreign_writes;
    return;
  }
  std::string text(static_cast<const char*>(bytes), len);
  State().output += text;
  State().writes.push_back(std::move(text));
  test_platform::Note(test_platform::WriteEvent);
}

// Copies at most 255 characters and always terminates, so out must hold 256 bytes; no formatting
// is applied.
void FormatNoArguments(char* out, const char* format) {
  std::strncpy(out, format, 255);
  out[255] = '\0';
}

// Only the call and its capacity are recorded; the buffer is never filled.
void ReadConsoleLine(Handle input, char* /*buffer*/, uint32_t capacity) {
  if (input != &test_platform::InputTag) return;
  ++State().console_reads;
  State().last_read_capacity = capacity;
}

const char* CommandLine(bool* carried) {
  *carried = State().command_line_carried;
  return State().command_line.c_str();
}

void ForgetCommandLine() { ++State().command_line_forgotten; }

void LowerCase(char* text, uint32_t len) {
  for (uint32_t i = 0; i < len; ++i) {
    if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
  }
}

void LoadUsageText(Handle module, const uint8_t** bytes, uint32_t* len) {
  // Only the program's own module holds the usage text.
  if (module != &test_platform::ModuleTag) {
    *bytes = nullptr;
    *len = 0;
    return;
  }
  *bytes = resources::UsageText;
  *len = resources::UsageTextLength;
}

uint64_t CounterFrequency() { return State().frequency; }

// The read is counted and noted before the reader runs, so Events places it among the writes.
uint64_t CounterNow() {
  ++State().counter_reads;
  test_platform::Note(test_platform::CounterReadEvent);
  return State().counter();
}

void YieldThread() { std::this_thread::yield(); }

// Throws rather than ending the process; control unwinds to ExitCodeOf, and nothing after the call
// runs.
void ExitProcess(uint32_t code) { throw test_platform::ProcessExit{code}; }

void RememberArguments(int /*argc*/, char** /*argv*/) {}

}  // namespace platform
