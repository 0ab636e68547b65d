// Token, quoted-string and line readers on open binary streams.
#pragma once
#include <cstddef>
#include <cstdio>

constexpr int kTokSize = 256;   // token and line buffers: 255 bytes and a zero

// Quoted string or word into buf (kTokSize bytes); a quoted string normally
// ends in byte 13 (none when ';' follows the closing quote).
void tok_getquoted(FILE* f, char* buf);
// The same, with backslash-quote giving a quote.
void tok_getquoted2(FILE* f, char* buf);
void tok_skipquoted(FILE* f);
// Skip to the next '"' and drop the quoted string behind it.
void tok_skipstr(FILE* f);
void tok_skipstr2(FILE* f);
// 0 the character (or one of the set) was read; -1 end of file.
int tok_skipto(int ch, FILE* f);
int tok_skiptoany(const char* set, FILE* f);
// Reads through the next byte 13. Result: the last byte read (13 or EOF).
int tok_skipline(FILE* f);
// The next byte without consuming it: 0..255, 255 at end of file.
int tok_peekc(FILE* f);
// Reads the next word and goes back to where it started. Result 0.
int tok_peekword(FILE* f);
// The word behind the key word ("name=") in a file; nullptr when the file
// ends first or cannot be opened. Valid until the next call.
const char* tok_findkey(const char* path, const char* key);
// Bytes up to the delimiter (consumed, not stored) or end of file; at most
// size - 1 are stored, the rest of the token is consumed.
void tok_gettoken(FILE* f, char* buf, int delim, size_t size);
// Skip one line; a line over 255 characters closes f and ends the program.
void tok_skipline255(FILE* f);
void tok_getline255(FILE* f);

// Reads one word as "%s" does (leading white space skipped, the delimiter
// left in the stream), keeping at most size - 1 bytes; the rest of the word is
// consumed. 0 a word was read; -1 end of file before any (buf empty).
int tok_readword(FILE* f, char* buf, size_t size);
// As tok_readword, but the rest of a longer word stays in the stream for the
// next call. 0 the piece ends its word; 1 the word goes on; -1 end of file
// before any (buf empty).
int tok_readpiece(FILE* f, char* buf, size_t size);
