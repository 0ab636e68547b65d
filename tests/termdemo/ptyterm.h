// A program on a pseudo-terminal, and a small terminal model that reads what it drew.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

struct ptyproc {
  pid_t pid = -1;
  int master = -1;
  std::string seen;  // every byte the program wrote to the terminal
};

// Starts program with args in dir (QOBOS_ROOT = dir) on a rows x cols terminal.
bool pty_spawn(ptyproc& p, const std::string& program, const std::vector<std::string>& args,
               const std::string& dir, int rows, int cols);
// Reads until want shows up after offset from (or, with want empty, until the
// program closes the terminal), at most ms milliseconds; true when found.
bool pty_until(ptyproc& p, const std::string& want, int ms, size_t from = 0);
void pty_send(ptyproc& p, const std::string& bytes);
void pty_resize(ptyproc& p, int rows, int cols);
// Reads to the end and waits for the program: its exit status, 128 + the
// signal that ended it, or -1 when it had to be killed after ms milliseconds.
int pty_finish(ptyproc& p, int ms);

// The screen as a terminal shows it: cursor moves, erases, line feeds that
// scroll into a history, autowrap; colours and modes are read and dropped.
struct vtscreen {
  int rows, cols;
  std::vector<std::vector<std::string>> cells;    // one UTF-8 character a cell
  std::vector<std::vector<std::string>> history;  // lines scrolled off the top
  int r = 0, c = 0;
  bool wrapnext = false;
  std::string pending;  // an escape sequence or character not complete yet

  vtscreen(int rows_, int cols_);
  void feed(const std::string& bytes);
  // As xterm and tmux do: a taller terminal brings lines back from the history.
  void resize(int rows_, int cols_);
  std::string row(int at) const;  // without trailing blanks
  // Occurrences of text in the history and on the screen, row by row.
  int count(const std::string& text) const;
};
