// Pseudo-terminal runs and the terminal model of the terminal tests.
#include "ptyterm.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

// Runs a program on a pseudo-terminal and models the screen that its output draws. pty_spawn
// starts it, pty_until gathers output in p.seen, and pty_finish drains the rest and reaps the
// child. A vtscreen is separate: its feed takes bytes in pieces of any size and updates the cells,
// the cursor and the history that row, count and resize work on.
bool pty_spawn(ptyproc& p, const std::string& program, const std::vector<std::string>& args,
               const std::string& dir, int rows, int cols) {
  struct winsize ws = {static_cast<unsigned short>(rows), static_cast<unsigned short>(cols), 0, 0};
  p.pid = forkpty(&p.master, nullptr, nullptr, &ws);
  if (p.pid < 0) return false;
  if (p.pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("QOBOS_ROOT", dir.c_str(), 1);
    setenv("TERM", "xterm", 1);
    setenv("QOBOS_WINDOW", "0", 1);  // the terminal alone, also when the tests run on a desktop
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // execv returns only on failure, so the child then ends with 127; a failed chdir ends it with
    // 126.
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return true;
}

bool pty_until(ptyproc& p, const std::string& want, int ms, size_t from) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The whole text from the offset is searched each time, so a match split over two reads is
  // found.
  auto found = [&] { return p.seen.size() > from && p.seen.find(want, from) != std::string::npos; };
  while (want.empty() || !found()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    struct pollfd pf = {p.master, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the deadline check, which decides whether to
    // stop.
    if (poll(&pf, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[4096];
    ssize_t n = read(p.master, buf, sizeof buf);
    // On Linux, reading the master fails once the program's side is closed, so an error counts as
    // the end just as zero bytes do.
    if (n <= 0) return want.empty() || found();
    p.seen.append(buf, static_cast<size_t>(n));
  }
  return true;
}

void pty_send(ptyproc& p, const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    // The terminal may take only part of the bytes; the loop sends the rest.
    ssize_t w = write(p.master, bytes.data() + at, bytes.size() - at);
    if (w <= 0) return;
    at += static_cast<size_t>(w);
  }
}

void pty_resize(ptyproc& p, int rows, int cols) {
  struct winsize ws = {static_cast<unsigned short>(rows), static_cast<unsigned short>(cols), 0, 0};
  // The kernel tells the terminal's foreground programs of a changed size with SIGWINCH.
  ioctl(p.master, TIOCSWINSZ, &ws);
}

int pty_finish(ptyproc& p, int ms) {
  // Output is drained first, as a program blocked on a full terminal buffer could not exit.
  pty_until(p, "", ms);
  int status = 0;
  pid_t done = 0;
  // The wait comes on top of the reading time: ms = 2000 allows 40 tries, 50 ms apart.
  for (int i = 0; i < ms / 50 && done == 0; i++) {
    done = waitpid(p.pid, &status, WNOHANG);
    if (done == 0) usleep(50000);
  }
  if (done == 0) {
    kill(p.pid, SIGKILL);
    // Reaps the killed child so that no zombie stays behind.
    waitpid(p.pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// ---------------------------------------------------------------- terminal model

vtscreen::vtscreen(int rows_, int cols_) : rows(rows_), cols(cols_) {
  cells.assign(static_cast<size_t>(rows), std::vector<std::string>(static_cast<size_t>(cols), " "));
}

// Finds a numbered parameter by skipping that many semicolons. In "12;40" index 1 gives 40, as
// atoi stops at the first non-digit; an absent or empty parameter gives dflt.
static int vt_param(const std::string& params, int index, int dflt) {
  int at = 0;
  size_t i = 0;
  while (at < index && i < params.size()) {
    if (params[i] == ';') at++;
    i++;
  }
  if (at < index || i >= params.size() || params[i] < '0' || params[i] > '9') return dflt;
  return std::atoi(params.c_str() + i);
}

void vtscreen::feed(const std::string& bytes) {
  // What the last call could not finish goes in front of the new bytes. Each break in the loop
  // below leaves i at the start of an incomplete sequence or character, so the tail saved at the
  // end is read again whole.
  std::string s = pending + bytes;
  pending.clear();
  auto linefeed = [&] {
    // The column stays as it is; a carriage return is what resets it. On the last row the top line
    // moves into the history, and the cursor row stays.
    if (r + 1 < rows) {
      r++;
      return;
    }
    history.push_back(cells[0]);
    cells.erase(cells.begin());
    cells.emplace_back(static_cast<size_t>(cols), " ");
  };
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b == 0x1B) {
      if (i + 1 >= s.size()) break;
      if (s[i + 1] != '[') {
        i += 2;  // a two-byte escape: nothing this model shows
        continue;
      }
      // Parameters run up to the first byte from 0x40 to 0x7E, which names the command.
      size_t j = i + 2;
      while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7E)) j++;
      if (j >= s.size()) break;
      std::string params = s.substr(i + 2, j - i - 2);
      char fin = s[j];
      i = j + 1;
      bool priv = !params.empty() && (params[0] == '?' || params[0] == '<' || params[0] == '>');
      if (priv) continue;
      wrapnext = false;
      switch (fin) {
        case 'H':
        case 'f':
          // Positions count from 1 and are clamped to the screen: on 24 rows, row 0 becomes index
          // 0 and row 99 index 23.
          r = std::min(std::max(vt_param(params, 0, 1), 1), rows) - 1;
          c = std::min(std::max(vt_param(params, 1, 1), 1), cols) - 1;
          break;
        case 'J':
          if (vt_param(params, 0, 0) == 2) {
            for (auto& line : cells) line.assign(static_cast<size_t>(cols), " ");
          } else {
            for (int x = c; x < cols; x++) cells[r][x] = " ";
            for (int y = r + 1; y < rows; y++) cells[y].assign(static_cast<size_t>(cols), " ");
          }
          break;
        case 'K':
          for (int x = c; x < cols; x++) cells[r][x] = " ";
          break;
        case 'A': r = std::max(r - vt_param(params, 0, 1), 0); break;
        case 'B': r = std::min(r + vt_param(params, 0, 1), rows - 1); break;
        case 'C': c = std::min(c + vt_param(params, 0, 1), cols - 1); break;
        case 'D': c = std::max(c - vt_param(params, 0, 1), 0); break;
        default: break;
      }
      continue;
    }
    if (b < 0x20) {
      i++;
      if (b == '\r') c = 0;
      if (b == '\n') linefeed();
      if (b == '\b' && c > 0) c--;
      if (b == '\r' || b == '\n' || b == '\b') wrapnext = false;
      continue;
    }
    // The lead byte gives the UTF-8 length: 0xE2 starts a three-byte character, which fills one
    // cell.
    size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (i + len > s.size()) break;
    // The wrap is delayed until another character arrives. On 80 columns the 80th leaves the
    // cursor in place and the 81st starts the next line, so a full line followed by "\r\n" gives
    // no blank row.
    if (wrapnext) {
      c = 0;
      linefeed();
      wrapnext = false;
    }
    cells[r][c] = s.substr(i, len);
    i += len;
    if (c + 1 < cols)
      c++;
    else
      wrapnext = true;
  }
  pending = s.substr(i);
}

void vtscreen::resize(int rows_, int cols_) {
  // Both lists get the new width first, so lines that move between them below already fit.
  for (auto& line : cells) line.resize(static_cast<size_t>(cols_), " ");
  for (auto& line : history) line.resize(static_cast<size_t>(cols_), " ");
  // The newest history line returns first, and the cursor moves down with its text. Once the
  // history is empty, blank rows are added at the bottom.
  while (rows_ > rows && !history.empty()) {
    cells.insert(cells.begin(), history.back());
    history.pop_back();
    rows++;
    r++;
  }
  while (rows_ > rows) {
    cells.emplace_back(static_cast<size_t>(cols_), " ");
    rows++;
  }
  while (rows_ < rows) {
    // Rows leave at the top while the cursor would fall outside, otherwise at the bottom. From 24
    // to 20 rows with r = 21, two go into the history, r becomes 19, and the two lowest are
    // dropped.
    if (r >= rows_) {
      history.push_back(cells[0]);
      cells.erase(cells.begin());
      r--;
    } else {
      cells.pop_back();
    }
    rows--;
  }
  cols = cols_;
  c = std::min(c, cols - 1);
  wrapnext = false;
}

std::string vtscreen::row(int at) const {
  std::string s;
  for (const auto& cell : cells[static_cast<size_t>(at)]) s += cell;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

int vtscreen::count(const std::string& text) const {
  int n = 0;
  auto in = [&](const std::vector<std::string>& line) {
    std::string s;
    for (const auto& cell : line) s += cell;
    // The search resumes one byte on, so overlapping matches count: "aa" is in "aaa" twice. Text
    // that wraps over two rows is not found, as rows are searched separately.
    for (size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + 1)) n++;
  };
  for (const auto& line : history) in(line);
  for (const auto& line : cells) in(line);
  return n;
}
