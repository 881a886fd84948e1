// An output sink over a C stream, for the tools beside the game that write
// files or their standard streams through the console's interface; the
// game's own streams are platform/'s.
#ifndef RACING_CONSOLE_FILE_SINK_H_
#define RACING_CONSOLE_FILE_SINK_H_

#include <cstdio>
#include <string_view>

#include "console/console.h"

namespace console {

class FileSink final : public OutputSink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  bool write(std::string_view bytes) override {
    return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
  }

 private:
  std::FILE* file_;
};

}  // namespace console

#endif  // RACING_CONSOLE_FILE_SINK_H_
