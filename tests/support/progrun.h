// Runs a built program in a folder with QOBOS_ROOT set and standard input closed (or fed).
#pragma once
#include <string>
#include <vector>

struct progresult {
  int status = -1;     // exit status, or 128 + signal number, or -1 when it could not start
  std::string out;     // standard output
  std::string err;     // standard error
};

// cwd: the folder to run in; root: QOBOS_ROOT; input: bytes on standard input
// (nullptr closes it). Extra environment entries are "NAME=value".
progresult prog_run(const std::string& program, const std::vector<std::string>& args,
                    const std::string& cwd, const std::string& root,
                    const std::string* input = nullptr,
                    const std::vector<std::string>& env = {});

// The folder for temporary files: $TMPDIR when set, else /tmp.
std::string tmp_folder();
// A fresh temporary folder in it, removed by tmpdir_remove.
std::string tmpdir_make();
void tmpdir_remove(const std::string& dir);

// Whole-file helpers for comparing outputs.
bool file_read(const std::string& path, std::string& bytes);
bool file_write(const std::string& path, const std::string& bytes);
// The message file c:/qobos.msb under a QOBOS_ROOT folder; empty when there is none.
std::string msb_read(const std::string& root);
