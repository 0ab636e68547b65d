// Short question prompts: print the question, wait for the answer key.
#pragma once

// Results are key values as con_pollkey gives them; callers compare with 'y', 'r' ...
int dlg_retryabort();
int dlg_retryskip();
int dlg_yesno();

// Text mode 80 x 25, then the "System message" box with window 60 as its body.
void dlg_box_sysmsg_reset();
// The same box without the mode change.
void dlg_box_sysmsg();

// Menus and list choosers. A string list ends with the entry "*".
constexpr int kMenuWord = 255;       // longest title or entry of a menu file
constexpr int kListWidth = 59;       // characters of a text list row
constexpr int kGlistRows = 21;       // visible rows of the graphics list
constexpr int kGlistWidth = 38;
// Chosen entry, or -1 on ESC, under "(fas)", at the end of the keys, or when the
// file cannot be opened. '+' and '-' move the selection within the entries.
int dlg_menuchoose(const char* path, int selected);
// Draws the menu from the cursor position; 0 drawn, -1 the file cannot be opened.
int dlg_menudraw(const char* path, int selected);
void dlg_menuhook();
// Text list from the key states (left Shift with the cursor keys). Chosen index;
// -1 on ESC; 0 for an empty list; 1 when a null entry comes before "*".
int dlg_listmenu(const char* const* list, int selected);
// Graphics-console list of 21 visible rows from the key names. Chosen index, or -1.
int dlg_glistmenu(const char* const* list, int row, const char* title);
void dlg_glist_up(int* row, int* visible, int* count, int* first);
void dlg_glist_down(int* row, int* visible, int* count, int* first);

// Asks a question under a title and waits for a key. Result: the key as a
// signed byte, as con_getkey gives it.
int dlg_ask(const char* message, const char* title);
