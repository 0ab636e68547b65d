// Runs a program on a pseudo-terminal of its own, as a person at a terminal
// would, and copies what it draws there to standard output.
// Usage: ptyrun PROGRAM [ARGS...]
// Exits with the program's status, or 128 + the signal that ended it. A
// SIGTERM is handed on; a program that has not ended 10 s later is killed.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

static volatile sig_atomic_t termed = 0;

static void on_term(int) { termed = 1; }

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: ptyrun PROGRAM [ARGS...]\n");
    return 2;
  }
  struct winsize ws = {25, 80, 0, 0};
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) {
    std::perror("ptyrun: forkpty");
    return 2;
  }
  if (pid == 0) {
    execv(argv[1], argv + 1);
    _exit(127);
  }
  struct sigaction sa = {};
  sa.sa_handler = on_term;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  bool handed = false;
  int waited_ms = 0;
  int status = 0;
  for (;;) {
    if (termed && !handed) {
      kill(pid, SIGTERM);
      handed = true;
    }
    if (handed && waited_ms > 10000) kill(pid, SIGKILL);
    struct pollfd p = {master, POLLIN, 0};
    int r = poll(&p, 1, 100);
    if (handed) waited_ms += 100;
    if (r > 0) {
      char buf[4096];
      ssize_t n = read(master, buf, sizeof buf);
      // EIO: the program and everything it started have closed the terminal.
      if (n > 0 && write(STDOUT_FILENO, buf, static_cast<size_t>(n)) < 0) break;
      if (n <= 0 && !(n < 0 && errno == EINTR)) break;
    }
    pid_t w = waitpid(pid, &status, WNOHANG);
    if (w == pid) {
      pid = -1;
      break;
    }
  }
  if (pid > 0) waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}
