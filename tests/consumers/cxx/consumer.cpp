// A C++ program built against Vardhash's installed CMake package: the keys
// of the known-answer file's one-run cases through vardhash_derive, and of
// its first two-run case through the steps, each step on a thread of its
// own.
//
//     consumer_shared KNOWN_ANSWERS
#include <vardhash.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Reads two digits at a time, so a trailing odd digit is dropped; a pair with no leading hex digit
// makes std::stoi throw, which nothing here catches. Example: "0aff" gives {0x0a, 0xff}.
Bytes FromHex(const std::string& hex) {
  Bytes bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

struct Case {
  uint32_t runs;
  Bytes password;
  // nullopt stands for the "-" field and is passed on as a null salt pointer.
  std::optional<Bytes> salt;
  Bytes key;
};

// Skips empty lines and lines starting with '#'. A path that cannot be opened yields an empty
// list, which main counts as failure through checked staying 0.
std::vector<Case> Cases(const char* path) {
  std::vector<Case> cases;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string runs, password, salt, key;
    fields >> runs >> password >> salt >> key;
    cases.push_back({static_cast<uint32_t>(std::stoul(runs)),
                     password == "-" ? Bytes{} : FromHex(password),
                     salt == "-" ? std::nullopt : std::optional<Bytes>(FromHex(salt)),
                     FromHex(key)});
  }
  return cases;
}

// Any status other than VARDHASH_OK gives an empty vector, which differs from any non-empty known
// key, so main counts it as a failure.
Bytes Derive(const Case& known) {
  std::array<uint8_t, VARDHASH_KEY_BYTES> key{};
  if (vardhash_derive(known.password.data(), known.password.size(),
                      known.salt ? known.salt->data() : nullptr, known.runs,
                      key.data()) != VARDHASH_OK)
    return {};
  return Bytes(key.begin(), key.end());
}

Bytes DeriveInSteps(const Case& known) {
  vardhash_derivation* derivation = nullptr;
  if (vardhash_begin(&derivation, known.password.data(), known.password.size(),
                     known.salt ? known.salt->data() : nullptr, known.runs) != VARDHASH_OK)
    return {};
  int more = 1;
  while (more == 1) std::thread([&] { more = vardhash_next_run(derivation); }).join();
  std::array<uint8_t, VARDHASH_KEY_BYTES> key{};
  // Called whether or not a step failed, so a derivation that began is always ended. The null
  // pointers ask for neither output beside the key.
  vardhash_end(derivation, key.data(), nullptr, nullptr);
  // Only a last step result of 0 counts as a finished derivation.
  return more == 0 ? Bytes(key.begin(), key.end()) : Bytes{};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  int failures = 0, checked = 0, stepped = 0;
  for (const Case& known : Cases(argv[1])) {
    if (known.runs == 1) {
      failures += Derive(known) != known.key;
      ++checked;
    } else if (known.runs == 2 && stepped == 0) {
      failures += DeriveInSteps(known) != known.key;
      ++stepped;
    }
  }
  std::printf("library %s from C++: %d one-run keys, %d two-run key in steps; %d failure(s)\n",
              vardhash_version(), checked, stepped, failures);
  // Success needs at least one one-run case and exactly one stepped case, so a file lacking either
  // fails even when no key mismatches.
  return failures == 0 && checked > 0 && stepped == 1 ? 0 : 1;
}
