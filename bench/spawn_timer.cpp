// Whole-process timer for the benchmark scripts where hyperfine is not installed:
// starts each command directly (posix_spawn, no shell), so nothing else is forked
// inside the timed interval, with standard input, output and error on /dev/null.
// Usage: spawn_timer REPS GROUP [::: GROUP]...   GROUP: [--rm FILE]... -- COMMAND [ARG]...
// The groups run in turn, REPS rounds (after one round not counted); the files of
// --rm are removed before each run, outside its interval. Prints one line a group:
// "median-seconds mean-seconds". Exit status 1 when a run fails or cannot start.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct group {
  std::vector<std::string> rm;
  std::vector<char*> argv;
  std::vector<double> times;
};

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Wall seconds of one run; negative when it failed.
double run(group& g, posix_spawn_file_actions_t* fa) {
  for (const std::string& f : g.rm) unlink(f.c_str());
  pid_t pid;
  double t0 = now();
  if (posix_spawnp(&pid, g.argv[0], fa, nullptr, g.argv.data(), environ) != 0) return -1;
  int st = 0;
  while (waitpid(pid, &st, 0) < 0)
    if (errno != EINTR) return -1;
  double t = now() - t0;
  return WIFEXITED(st) && WEXITSTATUS(st) == 0 ? t : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: spawn_timer REPS [--rm FILE]... -- COMMAND [ARG]... [::: ...]\n");
    return 2;
  }
  int reps = atoi(argv[1]);
  std::vector<group> groups(1);
  bool incmd = false;
  for (int i = 2; i < argc; i++) {
    group& g = groups.back();
    if (strcmp(argv[i], ":::") == 0) {
      groups.emplace_back();
      incmd = false;
    } else if (!incmd && strcmp(argv[i], "--rm") == 0 && i + 1 < argc) {
      g.rm.push_back(argv[++i]);
    } else if (!incmd && strcmp(argv[i], "--") == 0) {
      incmd = true;
    } else if (incmd) {
      g.argv.push_back(argv[i]);
    } else {
      fprintf(stderr, "spawn_timer: unexpected %s\n", argv[i]);
      return 2;
    }
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  for (int fd = 0; fd < 3; fd++) posix_spawn_file_actions_addopen(&fa, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
  for (group& g : groups) {
    if (g.argv.empty()) return 2;
    g.argv.push_back(nullptr);
  }
  for (int r = -1; r < reps; r++)
    for (group& g : groups) {
      double t = run(g, &fa);
      if (t < 0) {
        fprintf(stderr, "spawn_timer: %s failed\n", g.argv[0]);
        return 1;
      }
      if (r >= 0) g.times.push_back(t);
    }
  for (group& g : groups) {
    std::vector<double> v = g.times;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    double med = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    double sum = 0;
    for (double t : v) sum += t;
    printf("%.9f %.9f\n", med, sum / double(n));
  }
  return 0;
}
