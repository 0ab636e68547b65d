// Runs programs under test and handles their files; tests only, so it may use the host freely.
#include "progrun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// Starts a program with its own folder, environment and standard streams, waits for it and returns
// its status and output. The streams are unnamed temporary files rather than pipes, so the program
// cannot block on a full pipe while prog_run waits. The other functions make temporary folders and
// read or write whole files.
extern char** environ;

std::string tmp_folder() {
  const char* t = getenv("TMPDIR");
  return t && *t ? t : "/tmp";
}

// A name in the temporary folder ending in XXXXXX, for mkstemp and mkdtemp.
static std::vector<char> tmp_template(const char* stem) {
  std::string s = tmp_folder() + "/" + stem + ".XXXXXX";
  // The range takes in the terminating zero, because mkstemp and mkdtemp edit the buffer as a C
  // string.
  return std::vector<char>(s.c_str(), s.c_str() + s.size() + 1);
}

static std::string slurp_fd(int fd) {
  std::string s;
  char buf[4096];
  // The child shares this descriptor's file offset, which its output left at the end; without the
  // seek nothing would be read.
  lseek(fd, 0, SEEK_SET);
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    s.append(buf, static_cast<size_t>(n));
  }
  return s;
}

progresult prog_run(const std::string& program, const std::vector<std::string>& args,
                    const std::string& cwd, const std::string& root, const std::string* input,
                    const std::vector<std::string>& env) {
  progresult r;
  std::vector<char> outname = tmp_template("qobout"), errname = tmp_template("qoberr");
  std::vector<char> inname = tmp_template("qobin");
  int outfd = mkstemp(outname.data()), errfd = mkstemp(errname.data()), infd = -1;
  // The open descriptors keep the files alive, so the names can go before the program runs and
  // nothing needs deleting later.
  unlink(outname.data());
  unlink(errname.data());
  if (input) {
    infd = mkstemp(inname.data());
    unlink(inname.data());
    if (write(infd, input->data(), input->size()) != static_cast<ssize_t>(input->size())) return r;
    // The child inherits this offset and would otherwise meet the end of its input at once.
    lseek(infd, 0, SEEK_SET);
  }

  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e) {
    std::string s = *e;
    // Settings of the calling shell must not reach the program; the caller's env entries can
    // supply them anew. The '=' in each prefix lets longer names such as QOBOS_WINDOW through.
    if (s.rfind("QOBOS_ROOT=", 0) == 0 || s.rfind("QTEMP=", 0) == 0 || s.rfind("QOBOS=", 0) == 0 ||
        s.rfind("ULTRASND=", 0) == 0)
      continue;
    envs.push_back(s);
  }
  envs.push_back("QOBOS_ROOT=" + root);
  for (const auto& e : env) envs.push_back(e);

  std::vector<char*> argv, envp;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // envs must be complete by now: adding to it later could move its strings and leave these
  // pointers dangling.
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (input)
    posix_spawn_file_actions_adddup2(&fa, infd, 0);
  else
    posix_spawn_file_actions_addclose(&fa, 0);
  posix_spawn_file_actions_adddup2(&fa, outfd, 1);
  posix_spawn_file_actions_adddup2(&fa, errfd, 2);
  // The folder changes in the child alone; the test process keeps its own.
  posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  pid_t pid;
  int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc == 0) {
    int st = 0;
    waitpid(pid, &st, 0);
    // Signals are reported as a shell does: an end by signal 9 gives 137. When the start failed,
    // status keeps its -1.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }
  r.out = slurp_fd(outfd);
  r.err = slurp_fd(errfd);
  close(outfd);
  close(errfd);
  if (infd >= 0) close(infd);
  return r;
}

std::string tmpdir_make() {
  std::vector<char> name = tmp_template("qobtest");
  const char* d = mkdtemp(name.data());
  return d ? std::string(d) : std::string();
}

void tmpdir_remove(const std::string& dir) {
  std::error_code ec;
  // An empty name, which tmpdir_make returns on failure, is skipped. With the error code,
  // remove_all reports a failure there instead of throwing.
  if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

bool file_read(const std::string& path, std::string& bytes) {
  std::ifstream f(path, std::ios::binary);
  // bytes is left untouched when the file cannot be opened, which is why msb_read can return its
  // empty string without a check.
  if (!f) return false;
  std::ostringstream ss;
  ss << f.rdbuf();
  bytes = ss.str();
  return true;
}

std::string msb_read(const std::string& root) {
  std::string s;
  file_read(root + "/c/qobos.msb", s);
  return s;
}

bool file_write(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  if (!f) return false;
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}
