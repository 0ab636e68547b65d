// Text-mode file manager: the listing, its moves and entry operations, and the command runners.
#pragma once
#include <cstdint>

constexpr int kFmMaxEntries = 100000;  // entries read from one folder; the rest are not read
constexpr int kFmNameBlock = 260;      // bytes of an entry's name block
constexpr int kFmLines = 13;           // listing lines shown

struct fmlist_rec {
  char* name[kFmMaxEntries] = {};      // a block per slot on first use, kept for later reads
  uint8_t attr[kFmMaxEntries] = {};    // DOS attribute byte
  int32_t size[kFmMaxEntries] = {};
  int32_t count = 0;                   // entries of the last read
  int32_t yloc = 0;                    // entry on the first listing line
  char chosen[kFmNameBlock] = {};      // fm_run's result
};
extern fmlist_rec fmlist;

// Frees the name blocks and empties the record.
void fm_reset();

// The file manager on the entries matching the pattern: the chosen entry's
// name (empty when the highlight is past the listing), or "[escape]".
const char* fm_run(const char* pattern);
// Plain files and folders matching the pattern into fmlist. Result: the count.
int fm_readdir(const char* pattern);
// Text mode 3 and the framed window the listing is drawn in.
void fm_open();
// Draws lines + 1 lines from entry first at the cursor. Result: the selected
// entry's name, empty when it is not shown.
const char* fm_drawlist(int first, int lines, int selected);
void fm_up1(int32_t* index);
void fm_down1(int32_t* first, int count);
void fm_up(int32_t* row, int32_t* first, int count);
void fm_down(int32_t* row, int32_t* first, int count);
// Asks "Are you sure(Yes/No)?" and deletes on 'y': 0 deleted or asked with 'y';
// else the key; the find error when the entry is not there.
int fm_askdelete(const char* path);
// Removes the entry (a folder with qrmdir, else qdelfile); nothing when it is missing. Result 0.
int fm_delentry(const char* path);
// Asks for a name and creates the folder; "Couldn't create folder !" when it fails.
void fm_newfolder();
// The line prompt of the file manager: 1 a line was given; 0 empty or ESC (dest then empty).
int fm_prompt(char* dest, int size, const char* prompt);
// DOS result: 0 done, -1 failed.
int fm_mkdir(const char* path);
// A folder, "." or ".." becomes the current folder; a name ending in ".EXE" is
// started with an argument vector (converter build: nothing). Result 0.
int fm_openentry(const char* name);

// The command's words as an argument vector, no shell; the busy pointer meanwhile.
// Result: the program's exit code, -1 when it cannot be started.
int qsystem(const char* command);
// Text mode 3, a cleared screen, the keyboard driver off while the command runs
// and on again after it when it was on before. Result as qsystem.
int qshell(const char* command);
