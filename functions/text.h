// Small string routines. Text is 8-bit (Latin-1); positions are 1-based where noted.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Field `e` (1-based) of `in` cut at `Split`; "-+-" past the last field, except that field 2
// of a text without any separator is the whole text.
std::string SplitText(const std::string& in, const std::string& Split, int e, int alsospace = 0);
// Key and value of a setup line: upper-cased, trimmed text before the first "=", and the
// trimmed text after it.
std::string IniLeft(const std::string& ftxt);
std::string IniRight(const std::string& ftxt);
// Hexadecimal digits (capitals) to an integer; other characters count as their decimal value.
int Hex2Int(const std::string& hx);
// The same characters in a random order: each position in turn swaps with one drawn by
// Rand(1, length) from the program's generator.
std::string ShuffleString(const std::string& ftxt);
std::string MoneyDisplay(int fn, const std::string& ftxt2);
std::string XorEncrypt(const std::string& in);
std::string XorDecrypt(const std::string& in);
std::string QRVrunch(const std::string& txt);
std::string QuRVrunch(const std::string& txt);

// `text` in lines no wider than `width` by `measure`, broken between words; a word wider
// than a whole line is broken between its characters. Nothing but spaces is dropped (a run
// of them becomes one, or the break), so a reader loses nothing; a line feed starts a new
// line. No lines for an empty text.
std::vector<std::string> WrapText(const std::string& text, int width,
                                  const std::function<int(const std::string&)>& measure);

// The platform string operations these are built on.
std::string Trim(const std::string& s);
std::string Upper(const std::string& s);
// Leading blanks, an optional sign and decimal digits as an integer; 0 when there are none.
// Saturates rather than overflows: a hand-edited or hostile huge number reads as the limit.
int64_t ToInt64(const std::string& s);
int ToInt(const std::string& s);
