// String helpers on zero-terminated byte strings.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kTxtScratch = 256;

void txt_rtrim(char* text);
// 1 the character does not occur, 0 it does.
int txt_lacks(const char* text, int ch);
// 1 it occurs, 0 not.
int txt_has(const char* text, int ch);
// 0 cut behind the last '/' (not looking at position 0); 1 none found.
int txt_cutpath(char* path);
void txt_fill(char* buf, int ch, int n);
void txt_over(char* dst, const char* src, int start);
// Cells (character, attribute) into cells; result: the text's length.
int txt_cells(const char* text, uint8_t* cells, int attr);
// Writes the text's cells into colour text memory at 1-based column x, row y.
void txt_vputs(const char* text, int x, int y, int attr);
// Pads with blanks to n (standard build also cuts to n). Result: the end.
char* txt_pad(char* buf, int n);
void txt_driveletters(const char* src, char* dst);
void txt_hexdump(const char* text);
void txt_cutnl(char* text);
void txt_replace(char* buf, int from, int to);
// Up to three characters behind the first '.' into dst (4 bytes).
void txt_getext(const char* src, char* dst);
void txt_cutext(char* text);
// Bytes 13 in the file; -1 when it does not exist.
long txt_countlines(const char* path);
// a % b; 0 when b is 0.
int32_t txt_safemod(int32_t a, int32_t b);
void txt_lerp(uint8_t* buf, int start, int end, int n);
// Words into words[i] (each kTxtScratch bytes, longer words cut); the buffer
// behind the last word gets an empty text. At most nbuf - 1 words are stored.
// Result: the number of words stored.
int txt_splitwords(const char* text, char (*words)[kTxtScratch], int nbuf);
void txt_after(int ch, const char* src, char* dst);
void txt_printquoted(const char* text, int delim);
// Decodes the delimited parts into out (kTxtScratch bytes).
void txt_unquote(const char* text, int delim, char* out);
// Frees the first n pointers; result n.
int txt_freearray(void** array, int n);
int txt_countwords(const char* text);
void txt_lowercopy(const char* src, char* dst);
void txt_uppercopy(const char* src, char* dst);
// At most size - 1 characters from the source; stops behind the delimiter,
// which the terminating zero then overwrites.
void txt_readcb(int (*source)(), char* buf, int delim, int size);
