// Speed of the console's reading and of one whole game, in memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "app/game.h"
#include "console/console.h"
#include "console/memory_console.h"

namespace {

// Reads from bytes it does not own, so that no copy is timed.
class ViewInput final : public console::InputSource {
 public:
  explicit ViewInput(std::string_view bytes) : bytes_(bytes) {}
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t count = bytes_.copy(buffer, size);
    bytes_.remove_prefix(count);
    return count;
  }

 private:
  std::string_view bytes_;
};

void read_choice_throughput(benchmark::State& state) {
  constexpr int kReplies = 100'000;
  std::string replies;
  for (int i = 0; i < kReplies; ++i) replies += "-1234567\t";
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    ViewInput input(replies);
    console::MemoryOutput output;
    console::Console console(input, output);
    for (int i = 0; i < kReplies; ++i) {
      benchmark::DoNotOptimize(console.read_choice());
    }
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(replies.size()));
}
BENCHMARK(read_choice_throughput);

// Writes nowhere, as fast as a sink can.
class NullOutput final : public console::OutputSink {
 public:
  bool write(std::string_view bytes) override {
    benchmark::DoNotOptimize(bytes.data());
    return true;
  }
};

void whole_game(benchmark::State& state) {
  const std::string_view replies = "1\n2\n3\n1\n4\n5\n1\n";
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    ViewInput input(replies);
    NullOutput output;
    console::Console console(input, output);
    app::play_game(console);
  }
}
BENCHMARK(whole_game);

}  // namespace

BENCHMARK_MAIN();
