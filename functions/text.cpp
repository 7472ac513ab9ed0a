// String routines of the framework. SplitText is the field reader of every format the game
// reads, so its edges (the "-+-" marker, a text without separators) are part of those formats.
#include "functions/text.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "state/random.h"

namespace {

// 1-based position of `sub` in `s` at or after `start`; 0 when there is none.
int Instr(const std::string& s, const std::string& sub, int start) {
  if (sub.empty()) return 0;
  if (start < 1) start = 1;
  if (static_cast<size_t>(start - 1) > s.size()) return 0;
  size_t p = s.find(sub, static_cast<size_t>(start - 1));
  return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

// From 1-based `pos`, `size` characters; a negative size takes the rest.
std::string Mid(const std::string& s, int pos, int size) {
  if (pos < 1) pos = 1;
  if (static_cast<size_t>(pos) > s.size()) return "";
  if (size < 0) return s.substr(static_cast<size_t>(pos - 1));
  return s.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(size));
}

}  // namespace

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

std::string Upper(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

int64_t ToInt64(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  uint64_t value = 0;
  const uint64_t limit = negative ? static_cast<uint64_t>(INT64_MAX) + 1 : INT64_MAX;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    const unsigned digit = static_cast<unsigned>(s[i] - '0');
    if (value > (limit - digit) / 10) {
      value = limit;
      break;
    }
    value = value * 10 + digit;
  }
  if (!negative) return static_cast<int64_t>(value);
  return value == static_cast<uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(value);
}

int ToInt(const std::string& s) {
  const int64_t v = ToInt64(s);
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int>(v);
}

std::string SplitText(const std::string& text, const std::string& Split, int e, int alsospace) {
  const std::string in = Trim(text);
  int start = 1;
  bool nomore = false;
  const int split_len = static_cast<int>(Split.size());
  // k < e rather than k <= e - 1, which overflows for the lowest int.
  for (int k = 1; k < e; ++k) {
    int p = Instr(in, Split, start);
    if (p == 0) {
      // The first skip of a text without any separator sets nothing; any later one marks the
      // end, and every skip after this one would find nothing again.
      nomore = k > 1 || k + 1 < e;
      break;
    }
    int old_start = start;
    start = p + split_len;
    if (alsospace == 1) {
      int q = Instr(in, " ", old_start);
      if (q > 0 && q < p) start = q + 1;
    }
  }
  int size = Instr(in, Split, start) - start;
  if (alsospace == 1) {
    int q = Instr(in, " ", start);
    if (q > 0 && q - start < size) size = q - start;
  }
  if (nomore) return "-+-";
  return Mid(in, start, size);
}

std::string IniLeft(const std::string& ftxt) {
  return Upper(Trim(SplitText(ftxt, "=", 1, 0)));
}

std::string IniRight(const std::string& ftxt) {
  return Trim(SplitText(ftxt, "=", 2, 0));
}

int Hex2Int(const std::string& hx) {
  uint32_t out = 0;
  for (char c : hx) {
    out *= 16;
    if (c >= 'A' && c <= 'F')
      out += static_cast<uint32_t>(c - 'A' + 10);
    else if (c >= '0' && c <= '9')
      out += static_cast<uint32_t>(c - '0');
  }
  return static_cast<int>(out);
}

std::string MoneyDisplay(int fn, const std::string& ftxt2) {
  const std::string digits = std::to_string(fn);
  std::string out;
  int taken = 0;
  for (size_t i = digits.size(); i-- > 0;) {
    out.insert(out.begin(), digits[i]);
    if (++taken % 3 == 0 && i > 0) out.insert(out.begin(), ',');
  }
  return ftxt2 + out;
}

namespace {

// One step of the self-keyed scramble at 1-based position p of a text of n >= 2 characters.
void XorStep(std::string& t, int p) {
  const int n = static_cast<int>(t.size());
  auto at = [&t](int pos) { return static_cast<unsigned char>(t[static_cast<size_t>(pos - 1)]); };
  int a = at(p);
  int s = at(((p + 1) % n) + 1);
  if (((p + s) % n) + 1 == p) ++s;
  int x = at(((p + s) % n) + 1);
  t[static_cast<size_t>(p - 1)] = static_cast<char>(a ^ x);
}

}  // namespace

std::string ShuffleString(const std::string& ftxt) {
  std::string t = ftxt;
  const int n = static_cast<int>(t.size());
  for (int i = 1; i <= n; ++i) std::swap(t[i - 1], t[Rand(1, n) - 1]);
  return t;
}

std::string XorEncrypt(const std::string& in) {
  std::string t = in;
  if (t.empty()) return t;
  for (int p = 1; p <= static_cast<int>(t.size()); ++p) XorStep(t, p);
  return t;
}

std::string XorDecrypt(const std::string& in) {
  std::string t = in;
  for (int p = static_cast<int>(t.size()); p >= 1; --p) XorStep(t, p);
  return t;
}

std::string QRVrunch(const std::string& txt) {
  std::string out;
  int pairs = 0;
  auto emit = [&](char c, int count) {
    if (pairs > 0 && pairs % 10 == 0) out += ' ';
    out += static_cast<char>(count <= 26 ? 64 + count : 70 + count);
    out += c;
    ++pairs;
  };
  size_t i = 0;
  while (i < txt.size()) {
    char c = txt[i];
    int count = 0;
    while (i < txt.size() && txt[i] == c && count < 52) {
      ++count;
      ++i;
    }
    emit(c, count);
  }
  return out;
}

std::string QuRVrunch(const std::string& txt) {
  std::string out;
  size_t pos = 1;  // 1-based
  const size_t len = txt.size();
  while (true) {
    if (pos <= len) {
      int c = static_cast<unsigned char>(txt[pos - 1]);
      if (c >= 65 && c <= 122) {
        int count = c > 'Z' ? c - 70 : c - 64;
        if (pos + 1 <= len) out.append(static_cast<size_t>(count), txt[pos]);
        pos += 2;
      } else {
        ++pos;
      }
    } else {
      ++pos;
    }
    if (pos >= len) break;
  }
  return out;
}

namespace {

// Appends `word` to `lines`, starting a new line where the last one has no room for it, and
// cutting it between characters where no line has room for it.
void PlaceWord(std::vector<std::string>& lines, const std::string& word, int width,
               const std::function<int(const std::string&)>& measure) {
  if (!lines.back().empty() && measure(lines.back() + " " + word) <= width) {
    lines.back() += " " + word;
    return;
  }
  if (!lines.back().empty()) lines.emplace_back();
  for (char c : word) {
    if (!lines.back().empty() && measure(lines.back() + c) > width) lines.emplace_back();
    lines.back() += c;
  }
}

}  // namespace

std::vector<std::string> WrapText(const std::string& text, int width,
                                  const std::function<int(const std::string&)>& measure) {
  std::vector<std::string> out;
  size_t from = 0;
  while (from <= text.size()) {
    const size_t end = std::min(text.find('\n', from), text.size());
    std::vector<std::string> lines{""};
    size_t at = from;
    while (at < end) {
      const size_t space = std::min(text.find(' ', at), end);
      if (space > at) PlaceWord(lines, text.substr(at, space - at), width, measure);
      at = space + 1;
    }
    out.insert(out.end(), lines.begin(), lines.end());
    from = end + 1;
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}
