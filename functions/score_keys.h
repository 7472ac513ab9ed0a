// The constants of the score file and of the messages to the score server: the keys, the
// best-list marker, the checksum and the game-key recipe. Files written with other values
// don't load (their lines fail the checks) and the score server must use the same ones,
// so they are chosen once, here, and never printed.
#pragma once

// Key of the account line of the score file and of the account block of server messages.
inline constexpr char RegKey[] = "q7#Lm2@Vx9!Rb4$Tn8%Wc3^Yd6&Zf1";  // 30 printable characters
// Mixed with the title into the game key (15 letters and spaces).
inline constexpr char GameKey[] = "Tile Crumb Walk";
// Separates a record's eight fields from its thirty Best values (13 characters, no "|").
inline constexpr char BestMarker[] = "#~Best7Of30~#";

// The scrambler's checksum: the sum of code x position x weight, modulo a modulus below
// 1,000,000 so that a checksum always fits six decimal digits.
inline constexpr long long kChecksumWeight = 7;
inline constexpr long long kChecksumModulus = 999983;

// GetUniqueKey's recipe: for each character, (code + GameWeek + i x multiplier) modulo the
// modulus plus the offset, twice. Offset 2 + modulus 2 and offset 4 + modulus 4 stay at or
// below 128, so every key character is printable ASCII.
inline constexpr int kKeyMultiplier[5] = {0, 7, 3, 5, 11};
inline constexpr int kKeyModulus[5] = {0, 113, 94, 101, 89};
inline constexpr int kKeyOffset[5] = {0, 19, 33, 23, 36};
