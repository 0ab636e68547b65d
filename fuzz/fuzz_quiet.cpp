// Linked into every fuzz target: what the library prints per input (its messages on standard
// output) goes nowhere, so a run prints only the fuzzer's own lines on standard error.
#include <fcntl.h>
#include <unistd.h>

__attribute__((constructor)) static void fuzz_quiet() {
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  dup2(null, STDOUT_FILENO);
  close(null);
}
