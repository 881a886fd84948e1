/* Times two programs as whole processes, in turn (A B A B ...), each with
 * standard input from a file and standard output to /dev/null, and prints
 * the median wall time of each, the median of the pair-by-pair ratios A/B,
 * and each one's peak resident memory.
 *   timer RUNS PROGRAM_A INPUT_A PROGRAM_B INPUT_B */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

enum { kMaxRuns = 1000 };

static double run(const char* program, const char* input, long* peak_kib) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char* argv[] = {(char*)program, NULL};
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid;
  if (posix_spawn(&pid, program, &actions, NULL, argv, environ) != 0) {
    fprintf(stderr, "timer: cannot start %s\n", program);
    exit(2);
  }
  int status;
  struct rusage usage;
  wait4(pid, &status, 0, &usage);
  clock_gettime(CLOCK_MONOTONIC, &end);
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "timer: %s did not exit with status 0\n", program);
    exit(1);
  }
  if (usage.ru_maxrss > *peak_kib) *peak_kib = usage.ru_maxrss;
  return (double)(end.tv_sec - start.tv_sec) * 1e3 +
         (double)(end.tv_nsec - start.tv_nsec) / 1e6;
}

static int by_value(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

static double median(double* values, int count) {
  qsort(values, (size_t)count, sizeof *values, by_value);
  return count % 2 ? values[count / 2]
                   : (values[count / 2 - 1] + values[count / 2]) / 2;
}

int main(int argc, char** argv) {
  if (argc != 6) {
    fprintf(stderr, "usage: timer RUNS PROGRAM_A INPUT_A PROGRAM_B INPUT_B\n");
    return 2;
  }
  const int runs = atoi(argv[1]);
  if (runs < 1 || runs > kMaxRuns) return 2;
  static double a[kMaxRuns], b[kMaxRuns], ratio[kMaxRuns];
  long peak_a = 0, peak_b = 0;
  run(argv[2], argv[3], &peak_a); /* warm-up */
  run(argv[4], argv[5], &peak_b);
  for (int i = 0; i < runs; ++i) {
    a[i] = run(argv[2], argv[3], &peak_a);
    b[i] = run(argv[4], argv[5], &peak_b);
    ratio[i] = a[i] / b[i];
  }
  const double ratio_median = median(ratio, runs);
  printf(
      "a_ms=%.4f b_ms=%.4f ratio=%.3f ratio_min=%.3f ratio_max=%.3f "
      "a_peak_kib=%ld b_peak_kib=%ld\n",
      median(a, runs), median(b, runs), ratio_median, ratio[0], ratio[runs - 1],
      peak_a, peak_b);
  return 0;
}
