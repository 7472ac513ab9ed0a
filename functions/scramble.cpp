// The keyed scrambler: two rounds of checksum, rotation and key XOR, written as hex.
#include <algorithm>

#include "functions/score_keys.h"
#include "functions/scores.h"
#include "functions/text.h"
#include "state/app.h"

namespace {

constexpr size_t kChecksumDigits = 6;
const std::string kFailed = "XXX";

std::string UniqueKey;

long long Checksum(const std::string& text) {
  long long sum = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    long long code = static_cast<unsigned char>(text[i]);
    sum = (sum + code * static_cast<long long>(i + 1) * kChecksumWeight) % kChecksumModulus;
  }
  return sum;
}

// The key character for 0-based index `i` (1-based position i + 1): the key is used from
// its second character on.
unsigned char KeyAt(const std::string& key, size_t i) {
  return static_cast<unsigned char>(key[(i + 1) % key.size()]);
}

void XorWithKey(std::string& text, const std::string& key) {
  for (size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char>(static_cast<unsigned char>(text[i]) ^ KeyAt(key, i));
  }
}

// One round forward: rotate left by the checksum and append it as six digits.
void Seal(std::string& text) {
  long long c = Checksum(text);
  if (!text.empty()) {
    std::rotate(text.begin(), text.begin() + c % static_cast<long long>(text.size()), text.end());
  }
  std::string digits = "000000" + std::to_string(c);
  text += digits.substr(digits.size() - kChecksumDigits);
}

// One round back: take off the six digits, rotate right and check. False when it fails.
bool Unseal(std::string& text) {
  if (text.size() < kChecksumDigits) return false;
  long long stored = 0;
  for (size_t i = text.size() - kChecksumDigits; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    stored = stored * 10 + (text[i] - '0');
  }
  text.resize(text.size() - kChecksumDigits);
  if (!text.empty()) {
    long long t = stored % static_cast<long long>(text.size());
    std::rotate(text.begin(), text.end() - t, text.end());
  }
  return Checksum(text) == stored;
}

const std::string& KeyOrGameKey(const std::string& key) {
  if (!key.empty()) return key;
  if (UniqueKey.empty()) GetUniqueKey();
  return UniqueKey;
}

}  // namespace

const std::string& GameUniqueKey = UniqueKey;

std::string Scramble(const std::string& text, const std::string& key) {
  const std::string& k = KeyOrGameKey(key);
  std::string s = text;
  Seal(s);
  XorWithKey(s, k);
  Seal(s);
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size() * 2);
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char v = static_cast<unsigned char>(s[i]) ^ KeyAt(k, i);
    out += kHex[v >> 4];
    out += kHex[v & 15];
  }
  return out;
}

std::string Unscramble(const std::string& text, const std::string& key) {
  const std::string& k = KeyOrGameKey(key);
  size_t pairs = text.size() / 2;  // a trailing odd digit is ignored
  if (pairs < 2 * kChecksumDigits) return kFailed;
  std::string s(pairs, '\0');
  for (size_t i = 0; i < pairs; ++i) {
    int v = Hex2Int(text.substr(2 * i, 2)) & 255;
    s[i] = static_cast<char>(v ^ KeyAt(k, i));
  }
  if (!Unseal(s)) return kFailed;
  XorWithKey(s, k);
  if (!Unseal(s)) return kFailed;
  return s;
}

void GetUniqueKey() {
  // The key is never written anywhere: it would let anyone forge score lines.
  const std::string title = GameTitle();
  const std::string game_key = GameKey;
  auto mix = [](int code, int i, int first) {
    int v =
        (code + GameWeek() + i * kKeyMultiplier[first]) % kKeyModulus[first] + kKeyOffset[first];
    return static_cast<char>((v + GameWeek() + i * kKeyMultiplier[first + 1]) %
                                 kKeyModulus[first + 1] +
                             kKeyOffset[first + 1]);
  };
  std::string key;
  const int length = static_cast<int>(title.size() + game_key.size());
  for (int i = 1; i <= length; ++i) {
    key += mix(static_cast<unsigned char>(title[i % title.size()]), i, 1);
    key += mix(static_cast<unsigned char>(game_key[i % game_key.size()]), i, 3);
  }
  UniqueKey = key;
}

void ResetUniqueKey() { UniqueKey.clear(); }
