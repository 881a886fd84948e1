// Runs a fuzz target's property over saved inputs, so that any compiler can
// build the target and every suite can replay its seeds:
//   TARGET FILE_OR_DIRECTORY...
// Each file is one input; a directory stands for the files in it. The
// target's checks abort on a broken property, which fails the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size);

namespace {

bool replay(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    std::fprintf(stderr, "cannot read %s\n", file.string().c_str());
    return false;
  }
  const std::vector<char> bytes{std::istreambuf_iterator<char>(stream),
                                std::istreambuf_iterator<char>()};
  // The property sees bytes, as libFuzzer would hand them over.
  std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
  LLVMFuzzerTestOneInput(input.data(), input.size());
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::span<char*> arguments(argv, static_cast<std::size_t>(argc));
  if (arguments.size() < 2) {
    std::fprintf(stderr, "usage: %s FILE_OR_DIRECTORY...\n", arguments[0]);
    return 2;
  }
  std::size_t replayed = 0;
  bool all_read = true;
  for (char* argument : arguments.subspan(1)) {
    const std::filesystem::path path(argument);
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(path)) {
      for (const auto& entry : std::filesystem::directory_iterator(path)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
    } else {
      files.push_back(path);
    }
    for (const std::filesystem::path& file : files) {
      all_read = replay(file) && all_read;
      ++replayed;
    }
  }
  std::printf("replayed %zu inputs\n", replayed);
  // Replaying nothing proves nothing.
  return all_read && replayed > 0 ? 0 : 1;
}
