// Numbers as players read them, for the game's screens and the score server's pages alike.
#pragma once
#include <cstdint>
#include <string>

// "1,234,567" ("-1,234" below zero).
std::string GroupedDigits(int64_t n);
// "st", "nd", "rd" or "th", as 1st, 2nd, 3rd, 4th ... 11th, 12th, 13th ... 21st.
const char* OrdinalSuffix(int64_t n);
