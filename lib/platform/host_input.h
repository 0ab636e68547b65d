// Input the terminal and the window share: the serial mouse's packets and the
// end question. Private to lib/platform; pc_host starts and pumps the terminal
// and the window, which reach each other only through here and pc_host.
#pragma once

// One move of the serial mouse on port com as its 3-byte packets (at most 127 a packet).
void host_input_mousepackets(int com, int dx, int dy, bool left, bool right);
// The end question (an end signal, Ctrl+C, the window's close button): the
// first asks for the emergency exit within a bound (an alarm); a second one,
// while that runs, ends at once with 128 + sig. Async-signal-safe: it is the
// handler of SIGINT, SIGTERM and SIGHUP.
void host_input_endask(int sig);
// The signal that asked the program to end (SIGINT for Ctrl+C and the window), or 0.
int host_input_endsig();
// The async-signal-safe restore an end at once takes first (the terminal's).
void host_input_onend(void (*quickrestore)());
