// Short question prompts: print the question, wait for the answer key.
#pragma once

// Results are key values as con_pollkey gives them; callers compare with 'y', 'r' ...
int dlg_retryabort();
int dlg_retryskip();
int dlg_yesno();

// Text-mode boxes: a frame, then console window 60 made the box's body (59 too for
// the split box's header), blanked by line feeds in the body colours.
void dlg_box_full();
void dlg_box_full50();
void dlg_box_split();
void dlg_box_medium();
// Text mode 80 x 25, then the "System message" box with window 60 as its body.
void dlg_box_sysmsg_reset();
// The same box without the mode change.
void dlg_box_sysmsg();
void dlg_box_titled(const char* title);
void dlg_box_small(const char* title);
void dlg_box_notice(const char* title);
void dlg_box_alert(const char* title);
// Draws into the console library's window (3, 5)-(78, 23) directly, no numbered window.
void dlg_box_screen(const char* title);
void dlg_sysmsg_title(const char* title);
void dlg_sysmsg_text(const char* text);
// The system-message box, a key, then window 3 made the whole screen and cleared.
void dlg_sysmsg(const char* title, const char* text);

// Line input: the line buffer, kept until the next line input starts.
constexpr int kDlgLineSize = 8192;
struct dlgline_rec {
  char line[kDlgLineSize] = {};
  int len = 0;
};
extern dlgline_rec dlgline;
void dlg_reset();
// A line typed with echo, backspace and Enter: the line buffer, or "leave" after
// ESC (also at the end of the keys). Characters past the buffer's capacity are
// not taken; under "(fas)" every pass appends a blank, and the full line ends it.
const char* dlg_gets();
const char* dlg_gets_preset(const char* preset);
// The converter build's line input (its dlg_gets): no key names, refresh or cursor.
const char* dlg_gets_simple();
// The small box titled with the prompt, then a line of at most size - 1
// characters copied into dest. Result: dest.
char* dlg_prompt(char* dest, int size, const char* prompt);
// The small box titled with the title, the message, then a key as a signed byte.
int dlg_ask(const char* message, const char* title);
// Runs $VISUAL, else $EDITOR, else "edit" with "--" and the file, no shell. A name
// over 250 characters or with '<', '>' or '|' is refused: nothing runs.
void dlg_edit(const char* path);
void con_goodbye();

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
// Graphics-console list of 21 visible rows from the key names. Chosen index, or -1
// on ESC, under "(fas)", at the end of the keys, or on Enter in an empty list.
int dlg_glistmenu(const char* const* list, int row, const char* title);
void dlg_glist_up(int* row, int* visible, int* count, int* first);
void dlg_glist_down(int* row, int* visible, int* count, int* first);
