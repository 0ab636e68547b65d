// Runs a program under a file-size limit, so that its writes past the limit fail instead of killing it.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: conv_limitrun [+]BYTES PROGRAM [ARGS...]\n");
    return 127;
  }
  // "+BYTES" leaves SIGXFSZ as a shell leaves it, so the program must ignore it itself.
  bool keep = argv[1][0] == '+';
  rlim_t limit = strtoull(argv[1] + (keep ? 1 : 0), nullptr, 10);
  rlimit rl = {limit, limit};
  if (!keep) signal(SIGXFSZ, SIG_IGN);  // kept across exec: the write fails with EFBIG instead
  else signal(SIGXFSZ, SIG_DFL);
  if (setrlimit(RLIMIT_FSIZE, &rl) != 0) return 127;
  execv(argv[2], argv + 2);
  return 127;
}
