// HTML writer: a simple page on standard output, written part by part.
#pragma once

// Texts (titles, paragraphs) are HTML and are written as they are, without
// escaping: callers pass markup. Colours are 0xRRGGBB. Each writer returns
// the characters its last write wrote.
int html_begin(const char* title);
int html_body(int colour);
int html_font(int colour);
int html_strong();
int html_strong_end();
int html_center(const char* text);
int html_table(unsigned border, int colour);
int html_table_end();
int html_end();
