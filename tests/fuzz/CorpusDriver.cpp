// Runs a fuzz target without libFuzzer: every file of the corpus directories
// given, and a fixed set of mutations of each (flipped, inserted, deleted
// and cut bytes), so the default build exercises the readers on broken input.
// Options of libFuzzer ("-runs=0") are accepted and ignored.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr int kMutationsPerFile = 300;

void Run(const std::vector<uint8_t>& input) {
  LLVMFuzzerTestOneInput(input.data(), input.size());
}

std::vector<uint8_t> Mutate(std::vector<uint8_t> v, std::mt19937& random) {
  const int edits = 1 + static_cast<int>(random() % 4);
  for (int e = 0; e < edits && !v.empty(); ++e) {
    const size_t at = random() % v.size();
    switch (random() % 5) {
      case 0:
        v[at] = static_cast<uint8_t>(v[at] ^ (1u << (random() % 8)));
        break;
      case 1:
        v.insert(v.begin() + static_cast<long>(at), static_cast<uint8_t>(random()));
        break;
      case 2:
        v.erase(v.begin() + static_cast<long>(at));
        break;
      case 3:
        v.resize(at);
        break;
      default: {
        static const char digits[] = "0123456789ABCDEFaS:\r\n";
        v[at] = static_cast<uint8_t>(digits[random() % (sizeof digits - 1)]);
        break;
      }
    }
  }
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("-")) continue;
    if (std::filesystem::is_directory(arg)) {
      for (const auto& entry : std::filesystem::directory_iterator(arg))
        if (entry.is_regular_file()) files.push_back(entry.path());
    } else {
      files.emplace_back(arg);
    }
  }
  std::mt19937 random(12345);
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> input{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    Run(input);
    for (int m = 0; m < kMutationsPerFile; ++m) Run(Mutate(input, random));
  }
  std::printf("%zu inputs, %d mutations each\n", files.size(), kMutationsPerFile);
  return 0;
}
