// The host terminal: the person's view of the simulated text screen and their keys.
// Private to lib/platform; the library reaches it through platform.h (pc_host_*).
//
// The one thread besides the program's: at a terminal it drains the pipe that
// carries the program's standard output into a buffer, under a lock, and does
// nothing else; the screen is drawn on the program's thread.
#pragma once

// Attaches the host: at a terminal the text screen is drawn there and typed keys
// become scan codes; standard input that is not a terminal gives its bytes as keys.
// Programs call it once before anything else; tests never do. Restores on exit.
void host_term_start();
// 1 when con_print's text is to be copied to standard output as plain text
// (a started program whose standard output is not a terminal), else 0.
int host_term_echo();
// One pass of a key wait: like pc_idle, but once standard input has ended the
// wait is answered with ESC.
void host_term_keywait();
// A mode set is about to clear the text screen (bios.cpp): what it shows is
// kept for the end of the program.
void host_term_modeset();
// Puts the terminal back as it was (also run at exit and on fatal signals).
void host_term_restore();
// Whether standard output was a terminal before the capture took it.
bool host_term_outtty();
// The terminal's part of the input pump: reads, serves an end asked for, and
// feeds keys; windowkeys: the window is open, so its keys answer the key waits.
void host_term_pump(int why, bool windowkeys);
