// Wiping secrets from memory once they are used: a password, or the scrambled input that
// anyone can unscramble into it, must not linger in freed memory (or a core file).
#pragma once
#include <sodium.h>

#include <string>

namespace scored {

// Overwrites all of `text`'s storage, past its size too, then empties it.
inline void Wipe(std::string& text) {
  text.resize(text.capacity());
  sodium_memzero(text.data(), text.size());
  text.clear();
}

// Wipes a string when the scope ends.
struct WipeAtEnd {
  std::string& text;
  ~WipeAtEnd() { Wipe(text); }
};

}  // namespace scored
