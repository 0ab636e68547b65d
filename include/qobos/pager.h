// Pagers and the document viewer: text files a page at a time on the text screen.
#pragma once

constexpr int kPagerLines = 12;     // lines a page of the coloured pager
constexpr int kPagerLines20 = 20;   // lines a page of the plain pagers
constexpr int kDocPathSize = 256;

// The pagers: 0 shown; 1 the file cannot be opened (nothing is shown).
// Coloured 12-line pager, lower case, unprintable bytes as red '.'.
int pager_type(const char* path);
// Flag non-zero: reports the format as unsupported (console and message file).
int QOB_SHOW(int flag, const char* path);
void pager_colourchar(int c);
// Plain 20-line pager; a NUL byte ends it. A carriage return, a CR LF pair and a
// bare line feed each end one line.
int pager_type20(const char* path);
// pager_type20 over the named-drive files; ESC stops it; waits only when wait != 0.
int pager_vtype(const char* path, int wait);
// Finds a document page (the "help" folder, the current folder, beside the
// program) and pages it. 0 shown; 1 not found anywhere; 2 a path would not fit
// in kDocPathSize (nothing is shown).
int VIEWDOCPAGE(const char* page);
// Upper-cased copy; ends the program with 1 (source) or 2 (target) when a file fails.
void pager_filetoupper(const char* src, const char* dst);
