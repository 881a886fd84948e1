// Fills a document's source with the rules (doc/rules_text.h):
//   racing-rules [--minus TEXT] SOURCE OUTPUT
// TEXT is what a negative number's sign is written as ("\-" in troff);
// every line end stays as SOURCE has it. Run by the build, on the machine
// that builds; a fault names the line and the marker, and leaves no OUTPUT.
#include <array>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>

#include "console/file_sink.h"
#include "doc/rules_text.h"

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

File open(const char* name, const char* mode) {
  return {std::fopen(name, mode), &std::fclose};
}

using console::FileSink;

void say(console::OutputSink& out,
         std::initializer_list<std::string_view> pieces) {
  for (const std::string_view piece : pieces) {
    static_cast<void>(out.write(piece));
  }
}

// Says why the tool stops, on standard error.
bool stop(std::initializer_list<std::string_view> why) {
  FileSink error(stderr);
  say(error, {"racing-rules: "});
  say(error, why);
  say(error, {"\n"});
  return false;
}

// Says why the tool stops at a line of the source `name`.
bool stop_at(std::string_view name, int line,
             std::initializer_list<std::string_view> why) {
  FileSink error(stderr);
  say(error, {"racing-rules: ", name, ":"});
  static_cast<void>(documents::write_value(
      {.number = line, .text = {}, .is_text = false}, "-", error));
  say(error, {": "});
  say(error, why);
  say(error, {"\n"});
  return false;
}

// Fills every line of `in`, the source `name`, into `out`; false, having
// said why, on a fault.
bool fill(std::string_view name, std::FILE* in, console::OutputSink& out,
          std::string_view minus) {
  const documents::RulesValues values;
  // Longer than any line of the documents, which stay within 80 columns
  // but for the page's rules and the man page's tables.
  std::array<char, 4096> buffer{};
  for (int number = 1;
       std::fgets(buffer.data(), static_cast<int>(buffer.size()), in) !=
       nullptr;
       ++number) {
    const std::string_view line(buffer.data(), std::strlen(buffer.data()));
    if (line.size() + 1 == buffer.size() && !line.ends_with('\n')) {
      return stop_at(name, number, {"a line longer than the tool reads"});
    }
    if (const auto fault =
            documents::fill_line(line, values.entries(), minus, out)) {
      return stop_at(
          name, number,
          {fault->marker, fault->marker.empty() ? "" : " ", fault->why});
    }
  }
  return std::ferror(in) == 0 || stop({name, " cannot be read"});
}

}  // namespace

int main(int argc, char** argv) {
  const std::span arguments(argv, static_cast<std::size_t>(argc));
  std::string_view minus = "-";
  std::size_t next = 1;
  if (arguments.size() == 5 && std::string_view(arguments[1]) == "--minus") {
    minus = arguments[2];
    next = 3;
  } else if (arguments.size() != 3) {
    stop({"usage: racing-rules [--minus TEXT] SOURCE OUTPUT"});
    return 2;
  }
  const char* source = arguments[next];
  const char* output = arguments[next + 1];
  const File in = open(source, "rb");
  if (!in) {
    stop({"cannot open ", source});
    return 1;
  }
  File out = open(output, "wb");
  if (!out) {
    stop({"cannot write ", output});
    return 1;
  }
  FileSink sink(out.get());
  bool filled = fill(source, in.get(), sink, minus);
  if (std::fclose(out.release()) != 0 && filled) {
    filled = stop({"cannot write ", output});
  }
  if (!filled) static_cast<void>(std::remove(output));
  return filled ? 0 : 1;
}
