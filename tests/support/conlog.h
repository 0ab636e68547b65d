// con_print's text, caught through its "(logto)" routing, for unit tests.
#pragma once
#include <string>

// From now on con_print writes into a temporary file instead of the screen.
void conlog_start();
// What con_print wrote since conlog_start; the routing is switched off again.
std::string conlog_take();
