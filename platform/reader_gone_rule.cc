/*
 * Classifies a failed write from two error codes, either of which suffices for true.
 */
#include "platform/reader_gone_rule.h"

#include <cerrno>

namespace platform {

bool windows_reader_gone(int c_error, unsigned long system_error) {
  return c_error == EPIPE || system_error == kBrokenPipe ||
         system_error == kPipeBeingClosed || system_error == kPipeNotConnected;
}

}  // namespace platform
