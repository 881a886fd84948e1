/* The floor under any program that must flush every line: it writes the
 * records of its standard input, each ended by a NUL byte, with one write
 * apiece and nothing else. Fed the game's output cut where the game flushes,
 * it does the game's writing and none of its thinking. */
#include <string.h>
#include <unistd.h>

enum { kChunk = 1 << 16, kLongestRecord = 1 << 12 };

static char buffer[kChunk + kLongestRecord];

int main(void) {
  size_t held = 0;
  for (;;) {
    const ssize_t count = read(0, buffer + held, kChunk);
    if (count <= 0) break;
    held += (size_t)count;
    size_t start = 0;
    for (size_t i = 0; i < held; ++i) {
      if (buffer[i] != '\0') continue;
      if (write(1, buffer + start, i - start) < 0) return 0;
      start = i + 1;
    }
    memmove(buffer, buffer + start, held - start);
    held -= start;
    if (held > kLongestRecord) return 1;
  }
  return 0;
}
