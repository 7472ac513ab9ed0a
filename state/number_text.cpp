#include "state/number_text.h"

std::string GroupedDigits(int64_t n) {
  const std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

const char* OrdinalSuffix(int64_t n) {
  const int64_t tens = n % 100, ones = n % 10;
  if (tens >= 11 && tens <= 13) return "th";
  if (ones == 1) return "st";
  if (ones == 2) return "nd";
  if (ones == 3) return "rd";
  return "th";
}
