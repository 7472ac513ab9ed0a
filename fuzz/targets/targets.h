// The fuzz targets: each feeds one parser of outside bytes with arbitrary input. The same
// functions serve libFuzzer (one executable each) and the unit tests, which replay the
// reproducers kept in fuzz/regressions/<name>/ so a fixed fault stays fixed without clang.
#pragma once
#include <cstddef>
#include <cstdint>

namespace fuzz {

// Returns 0 like libFuzzer's entry. A broken property (a round trip that does not come
// back, a word that does not fit its pattern) aborts, so the fuzzer keeps the input.
using TargetFn = int (*)(const uint8_t* data, size_t size);

int FuzzPng(const uint8_t* data, size_t size);
int FuzzWav(const uint8_t* data, size_t size);
int FuzzOgg(const uint8_t* data, size_t size);
int FuzzFont(const uint8_t* data, size_t size);
int FuzzSetup(const uint8_t* data, size_t size);
int FuzzScores(const uint8_t* data, size_t size);
int FuzzUnscramble(const uint8_t* data, size_t size);
int FuzzText(const uint8_t* data, size_t size);
int FuzzWords(const uint8_t* data, size_t size);
int FuzzOnline(const uint8_t* data, size_t size);
int FuzzSong(const uint8_t* data, size_t size);
int FuzzServer(const uint8_t* data, size_t size);
int FuzzPadMappings(const uint8_t* data, size_t size);
int FuzzReplay(const uint8_t* data, size_t size);
int FuzzPages(const uint8_t* data, size_t size);

struct Target {
  const char* name;  // the executable is fuzz_<name>; its regressions live in regressions/<name>/
  TargetFn run;
};

inline constexpr Target kTargets[] = {
    {"png", FuzzPng},
    {"wav", FuzzWav},
    {"ogg", FuzzOgg},
    {"font", FuzzFont},
    {"setup", FuzzSetup},
    {"scores", FuzzScores},
    {"unscramble", FuzzUnscramble},
    {"text", FuzzText},
    {"words", FuzzWords},
    {"online", FuzzOnline},
    {"song", FuzzSong},
    {"server", FuzzServer},
    {"pad_mappings", FuzzPadMappings},
    {"replay", FuzzReplay},
    {"pages", FuzzPages},
};

// Stops the run with a message naming the broken property.
[[noreturn]] void Fail(const char* what);

}  // namespace fuzz
