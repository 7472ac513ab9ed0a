// Score records and the scrambled score file "nuscores.dat".
//
// Every line of the file is one scrambled text: line 1 the online account (scrambled with
// RegKey), then one line per local record, newest first (scrambled with the game key). A
// line changed outside the game fails its check and is dropped when loaded.
#pragma once
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state/app.h"

// An online table holds its best 30 records: the score server keeps no more, and the game
// reads no more of a reply.
inline constexpr int kOnlineTableSize = 30;

// The GameMode of a daily run's records; their Level is the day (YYYYMMDD), one table a day.
inline constexpr int kDailyTableMode = 3;
// The GameMode of a fetched record of a day's online table (the daily run's as a difficulty's,
// -(mode + 1)); its Level is the day too.
inline constexpr int kDailyOnlineMode = -(kDailyTableMode + 1);

// One game's result.
struct Scores {
  int64_t Score = 0;
  int64_t Timestamp = 0;  // the moment the game ended, see Timestamp() in timedate.h
  int Badges = 0;         // badge n is bit n - 1
  std::string Name;
  int Best[kBestSlots + 1] = {};  // slots 1 to kBestSlots; kCompletedSlot = 1: completed
  int Level = 0;
  int GameMode = 0;       // 0 to 2 local; -(difficulty + 1) for a record of the online table;
                          // kDailyTableMode for a daily run, whose Level is then its day
  int GameFlags = 0;
  int Quit = 0;           // 1 when the game was quit rather than lost

  // Negative when this record is newer than `other`, positive when older, 0 when equal,
  // so an ascending sort puts the newest first.
  int Compare(const Scores& other) const;
};

// Records are shared: the lists, the ranked table and the cursors refer to the same ones.
using ScoreRef = std::shared_ptr<Scores>;
using ScoreList = std::list<ScoreRef>;

struct ScoreState {
  ScoreList Highscores;      // the local records, newest first
  ScoreList AltScores;       // the online table of the current difficulty
  ScoreRef High;             // cursor shared by the score loops
  // The file has been read (or written) in this run. Until then a save would replace
  // records it never saw, so it doesn't happen.
  bool Loaded = false;
  // Lines of the file failed their check at the last load: the file as it was is kept
  // beside it before the next save replaces it.
  bool KeepDamaged = false;
  // The list in memory holds what the file lacks (its save failed): the next load keeps
  // the list, the account and the name instead of reading the older file.
  bool KeepInMemory = false;
};

// Read-only: the score file's calls and the record calls below change it.
extern const ScoreState& Scoreboard;

// Sorts newest first; records with equal time stamps keep their order.
void SortScores(ScoreList& list);

// The keyed scrambler of the score file and the server messages. An empty key means the
// game key. Scramble gives uppercase hexadecimal, two digits per character plus 24;
// Unscramble gives the plain text, or "XXX" when a check fails or the text is too short to
// hold its two checksums.
std::string Scramble(const std::string& text, const std::string& key = "");
std::string Unscramble(const std::string& text, const std::string& key = "");

// Derives the default scrambling key from the title and the game's key.
void GetUniqueKey();
// The default scrambling key, made by GetUniqueKey (or by the first scramble without one).
extern const std::string& GameUniqueKey;
// No key until the next GetUniqueKey, as at the start of a run (for tests).
void ResetUniqueKey();

// Score, Name, Badges, Timestamp, Level, GameMode, GameFlags and Quit joined by "|".
std::string RecordFields(const Scores& r);
// Best slots 1 to kBestSlots joined by `separator`.
std::string BestValues(const Scores& r, const std::string& separator = "|");
// A record line before scrambling: the fields, the best-list marker, the Best values.
std::string RecordText(const Scores& r);
// Reads a record line back: the text before the best-list marker gives the eight fields, the
// text after it the Best values. Nothing when the field text holds no "|"; a missing or
// non-numeric field reads as 0, the 32-bit fields as absolute values, the name trimmed.
ScoreRef ParseRecord(const std::string& text);

// What a score file holds, line by line (line numbers count from 1).
struct DecodedScores {
  bool account_ok = false;
  std::string RegName = "XXX", RegPass = "XXX";  // both "XXX" when the account line failed
  std::vector<std::pair<int, ScoreRef>> records;  // in file order
  std::vector<int> dropped;  // record lines that failed their check or held no record
  // Something that was in the file did not load.
  bool Damaged() const;
};

// Decodes the bytes of a score file with the game's keys. Never fails: whatever can't be
// read is listed as dropped.
DecodedScores DecodeScoreFile(std::string_view bytes);

// Reads "nuscores.dat" of the current folder (or the player's own, GameWritePath): the
// account, then the local records (the
// newest one's name becomes MyName). A missing file changes nothing, and neither does any
// file while KeepInMemory is set (the flag is then cleared).
void LoadScores();
// Writes "nuscores.dat" into the current folder (or the player's own), replacing the old file only once the new
// one is safely on disk. Records of the online table are left out. An existing file is
// replaced only after LoadScores has read it. True when the file now holds the list.
bool SaveScores();

// A finished game's record joins the local list (and becomes High).
void AddRecord(const ScoreRef& record);
// The local records become `records`, sorted newest first, as a load leaves them.
void ReplaceRecords(ScoreList records);
// Takes `record` out of the local list or the online table, whichever holds it.
void DropRecord(const ScoreRef& record);
// The records of a fetched online table join AltScores, which stays newest first.
void AddOnlineRecords(const std::vector<Scores>& table);
// Takes the online table of difficulty `mode` (negative, as its records hold it), `level`
// and `flags` out of AltScores, before it is fetched again.
void DropOnlineTable(int mode, int level, int flags);
// The first-ranked record of `list` with GameMode `mode` and Level `level`: the highest
// score, of equal ones the first in the list. None when the list holds no such record.
ScoreRef BestRecordOf(const ScoreList& list, int mode, int level);
// SaveScores before a display change reads the file again; when the save fails, that
// reload keeps the list in memory.
void SaveScoresBeforeReload();

// No record, nothing read, as at the start of a run (for tests).
void ResetScoreState();
