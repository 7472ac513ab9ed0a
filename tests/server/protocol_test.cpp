// The score server's reading of the game's messages: the scrambled account, the record text
// field by field, and the texts it answers with as the game reads them.
#include <gtest/gtest.h>

#include <string>

#include "functions/score_keys.h"
#include "functions/text.h"
#include "server/api/protocol.h"
#include "server/testkit/game_client.h"

namespace {

using scored::testkit::LoginInput;
using scored::testkit::UploadInput;
using scored::testkit::UploadRecordText;

// Checks both directions of the game's protocol. Messages built by the test kit, or by hand with
// Scramble, go through ReadLogin, ReadUpload and ReadRecordText; the replies from TableLines and
// LoginReply are taken apart with the game's own ParseRecord and SplitText. Record supplies a
// sample whose Best entries are set at index 1 and index 30, the two ends of the list, so that a
// shifted or shortened list shows when two records are compared as text.
Scores Record(const std::string& name, int64_t score) {
  Scores r;
  r.Score = score;
  r.Name = name;
  r.Badges = 5;
  r.Timestamp = 64612319400;
  r.GameMode = 1;
  r.Best[1] = 7;
  r.Best[30] = 1;
  return r;
}

TEST(ServerProtocol, LoginMessageGivesTheAccount) {
  auto account = scored::ReadLogin(LoginInput("Ann_1", "secret pass"));
  ASSERT_TRUE(account);
  EXPECT_EQ(account->name, "Ann_1");
  EXPECT_EQ(account->password, "secret pass");
}

TEST(ServerProtocol, MalformedLoginMessagesAreRefused) {
  const std::string good = LoginInput("Ann_1", "pass");
  std::string flipped = good;
  // Swaps in another upper-case hex digit whatever stood there, so the message stays well-formed
  // hex of the same length and only its content is damaged.
  flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
  std::string lower = good;
  for (char& c : lower) c = static_cast<char>(std::tolower(c));
  // Without a key argument Scramble uses the game key; the account block belongs under RegKey.
  const std::string block_game_key = Scramble("Ann_1|pass");
  // A good message is name|block under the game key, where block is name|password under RegKey.
  // The hand-built rows each break one part of that nesting, such as Bob_1 outside and Ann_1
  // inside.
  const struct {
    const char* what;
    std::string hex;
  } cases[] = {
      {"empty", ""},
      {"odd length", good.substr(1)},
      {"lower-case hex", lower},
      {"not hex", good.substr(0, good.size() - 2) + "G0"},
      {"one digit changed", flipped},
      {"outer text under the credential key", Scramble("Ann_1|" + Scramble("Ann_1|pass", RegKey), RegKey)},
      {"account block under the game key", Scramble("Ann_1|" + block_game_key)},
      {"names differ", Scramble("Bob_1|" + Scramble("Ann_1|pass", RegKey))},
      {"no account block", Scramble("Ann_1")},
      {"something after the block", Scramble("Ann_1|" + Scramble("Ann_1|pass", RegKey) + "|x")},
      {"too short to hold the checks", "00112233"},
  };
  for (const auto& c : cases) EXPECT_FALSE(scored::ReadLogin(c.hex)) << c.what;
}

TEST(ServerProtocol, UploadGivesTheRecordAsTheGameWroteIt) {
  Scores r = Record("Ann_1", 1200);
  auto upload = scored::ReadUpload(UploadInput("Ann_1", "pass", UploadRecordText(r)));
  ASSERT_TRUE(upload);
  EXPECT_EQ(upload->account.password, "pass");
  // Comparing the text forms covers all the fields RecordText writes in one go.
  EXPECT_EQ(RecordText(upload->record), RecordText(r));
  EXPECT_EQ(scored::TableKey(upload->record), 1);
}

TEST(ServerProtocol, RecordTextIsCheckedFieldByField) {
  const std::string marker = std::string("|") + BestMarker + "|";
  const std::string zeros29 = "0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0";
  auto with_best = [&](const std::string& fields, const std::string& best) {
    return fields + marker + best;
  };
  auto text = [&](const std::string& fields) { return with_best(fields, "0|" + zeros29); };
  EXPECT_TRUE(scored::ReadRecordText(text("1250|Ann_1|0|5|0|2|0|1"), "Ann_1"));
  EXPECT_TRUE(scored::ReadRecordText(text("2147483600|Ann_1|0|5|0|2|0|1"), "Ann_1"));
  // A daily run's record: mode 3, its day as the level.
  EXPECT_TRUE(scored::ReadRecordText(text("1250|Ann_1|0|5|20270103|3|0|1"), "Ann_1"));
  EXPECT_TRUE(scored::ReadRecordText(text("0|Ann_1|0|5|20280229|3|0|0"), "Ann_1"));
  const struct {
    const char* what;
    std::string text;
  } bad[] = {
      {"seven fields", text("1250|Ann_1|0|5|0|2|0")},
      {"nine fields", text("1250|Ann_1|0|5|0|2|0|0|0")},
      {"29 Best values", with_best("1250|Ann_1|0|5|0|2|0|0", zeros29)},
      {"31 Best values", with_best("1250|Ann_1|0|5|0|2|0|0", "0|0|" + zeros29)},
      {"no marker", "1250|Ann_1|0|5|0|2|0|0|0|" + zeros29},
      {"marker without its bars", "1250|Ann_1|0|5|0|2|0|0" + std::string(BestMarker) + "0|" + zeros29},
      {"the daily run without its day", text("1250|Ann_1|0|5|0|3|0|0")},
      {"the daily run on no real day", text("1250|Ann_1|0|5|20270230|3|0|0")},
      {"the daily run on no leap day", text("1250|Ann_1|0|5|20270229|3|0|0")},
      {"the daily run on a day past 32 bits", text("1250|Ann_1|0|5|4294967296|3|0|0")},
      {"a day on a difficulty", text("1250|Ann_1|0|5|20270103|1|0|0")},
      {"mode 4", text("1250|Ann_1|0|5|20270103|4|0|0")},
      {"negative difficulty", text("1250|Ann_1|0|5|0|-1|0|0")},
      {"negative score", text("-1250|Ann_1|0|5|0|0|0|0")},
      {"leading zero", text("01250|Ann_1|0|5|0|0|0|0")},
      {"minus zero", text("-0|Ann_1|0|5|0|0|0|0")},
      {"space in a number", text(" 1250|Ann_1|0|5|0|0|0|0")},
      {"empty number", text("|Ann_1|0|5|0|0|0|0")},
      {"score past 64 bits", text("9223372036854775808|Ann_1|0|5|0|0|0|0")},
      {"badges past 32 bits", text("1250|Ann_1|2147483648|5|0|0|0|0")},
      {"score off the steps of 50", text("1225|Ann_1|0|5|0|0|0|0")},
      {"score past what 32 bits hold", text("2147483650|Ann_1|0|5|0|0|0|0")},
      {"level 1", text("1250|Ann_1|0|5|1|0|0|0")},
      {"flags 1", text("1250|Ann_1|0|5|0|0|1|0")},
      {"quit 2", text("1250|Ann_1|0|5|0|0|0|2")},
      {"Best value not a number", with_best("1250|Ann_1|0|5|0|0|0|0", "x|" + zeros29)},
  };
  for (const auto& c : bad) EXPECT_FALSE(scored::ReadRecordText(c.text, "Ann_1")) << c.what;
  EXPECT_FALSE(scored::ReadRecordText(text("1250|Ann\x01_1|0|5|0|0|0|0"), "Ann\x01_1"));
}

TEST(ServerProtocol, TheDailyFormAndItsDay) {
  const struct {
    const char* body;
    bool read;
    const char* day;
    const char* replay;
  } forms[] = {
      {"Day=20270103&Input=AB&Replay=0A", true, "20270103", "0A"},
      {"Replay=0A&Input=AB&Day=20270103", true, "20270103", "0A"},
      {"Day=20270103&Input=AB", true, "20270103", ""},  // refused later, with its reason
      {"Day=20270103&Input=AB&Replay=", true, "20270103", ""},
      {"Day=20270103&Input=AB&Replay=0A&Replay=0B", false, "", ""},
      {"Day=20270103&Day=20270104&Input=AB&Replay=0A", false, "", ""},
      {"Input=AB&Replay=0A", false, "", ""},
      {"Day=20270103&Replay=0A", false, "", ""},
      {"Week=117&Input=AB&Replay=0A", false, "", ""},
  };
  for (const auto& f : forms) {
    const std::optional<scored::DailyForm> form = scored::ReadDailyForm(f.body);
    ASSERT_EQ(form.has_value(), f.read) << f.body;
    if (!form) continue;
    EXPECT_EQ(form->day, f.day) << f.body;
    EXPECT_EQ(form->input, "AB") << f.body;
    EXPECT_EQ(form->replay_hex, f.replay) << f.body;
  }
  const struct {
    const char* text;
    int day;  // 0: refused
  } days[] = {
      {"20270103", 20270103}, {"20280229", 20280229}, {"20001231", 20001231},
      {"20270229", 0},        {"20271301", 0},        {"20270100", 0},
      {"2027-01-03", 0},      {"2027013", 0},         {"020270103", 0},
      {"-20270103", 0},       {"", 0},                {"19991231", 0},
  };
  for (const auto& d : days) {
    int day = 0;
    EXPECT_EQ(scored::ReadDay(d.text, &day), d.day != 0) << d.text;
    EXPECT_EQ(day, d.day) << d.text;  // left as it was when refused
  }
}

// Whatever name the record carries, it is ranked under the account's; the other fields are
// kept as sent.
TEST(ServerProtocol, TheAccountNamesTheRecord) {
  const std::string best = std::string("|") + BestMarker + "|7|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1";
  // The carried name may be empty or one that no account could have. None of these holds a bar,
  // which would split the name and make nine fields of eight.
  for (const char* carried : {"Ann_1", "Player", "Bob_1", "", "a-b:c", "Ann\x01_1"}) {
    auto r = scored::ReadRecordText("1200|" + std::string(carried) + "|5|64612319400|0|1|0|0" + best, "Ann_1");
    ASSERT_TRUE(r) << carried;
    EXPECT_EQ(r->Name, "Ann_1") << carried;
    EXPECT_EQ(r->Score, 1200) << carried;
    EXPECT_EQ(r->Badges, 5) << carried;
    EXPECT_EQ(r->Best[1], 7) << carried;
  }
  auto upload = scored::ReadUpload(UploadInput("Ann_1", "pass", UploadRecordText(Record("Player", 100))));
  ASSERT_TRUE(upload);
  EXPECT_EQ(upload->record.Name, "Ann_1");
  EXPECT_EQ(upload->record.Score, 100);
}

TEST(ServerProtocol, DecimalsAreReadAsTheGameWritesThem) {
  int64_t v = 0;
  // Both limits are inclusive: 0 passes with a minimum of 0, and INT64_MAX passes as its own
  // maximum further down.
  EXPECT_TRUE(scored::ReadDecimal("0", 0, 10, &v));
  EXPECT_TRUE(scored::ReadDecimal("-7", -10, 10, &v));
  EXPECT_EQ(v, -7);
  EXPECT_TRUE(scored::ReadDecimal("9223372036854775807", 0, INT64_MAX, &v));
  // "11" is well written but above the maximum of 10, and the last one does not fit 64 bits; the
  // others are spellings the game does not write.
  for (const char* bad : {"", "-", "+1", "01", "-0", "1e3", "11", "99999999999999999999"}) {
    EXPECT_FALSE(scored::ReadDecimal(bad, -10, 10, &v)) << bad;
  }
}

TEST(ServerProtocol, AccountNames) {
  // Lengths run from 4 to 20 characters, and a space is fine inside a name but not at its ends.
  // The last two look like the <HEAD> tag without containing it.
  for (const char* good : {"Anna", "Ann_1", "<b>$(id)%_=`x` ok", "12345678901234567890",
                           "<HEA>D>", "<HEADER>"}) {
    EXPECT_TRUE(scored::NameAllowed(good)) << good;
  }
  for (const char* bad : {"Ann", "123456789012345678901", "a-bcd", "O'Neil", "x|yz", " Anna",
                          "Anna ", "An\tna", "Ann\xe9", "semi;colon", "slash/es",
                          // The game takes any reply holding <HEAD> for "no table".
                          "zz<hEaD>zz", "<HEAD>", "<head>x"}) {
    EXPECT_FALSE(scored::NameAllowed(bad)) << bad;
  }
  EXPECT_FALSE(scored::PasswordAllowed("abc"));
  EXPECT_TRUE(scored::PasswordAllowed("abcd"));
}

// A table pair read back by the game's own record reader.
TEST(ServerProtocol, TableLinesReadBackByTheGame) {
  // TableLines only formats: score 99, level 2 and flags 3 would all be refused in an upload, yet
  // have to come through unchanged.
  Scores r = Record("<b>$(id)%_", 99);
  r.GameFlags = 3;
  r.Level = 2;
  const std::string lines = scored::TableLines(r);
  const size_t feed = lines.find('\n');
  ASSERT_NE(feed, std::string::npos);
  // Exactly one line feed: two lines a record, with none after the second, which would shift the
  // pairs that follow.
  EXPECT_EQ(lines.find('\n', feed + 1), std::string::npos);
  // The line feed gives way to BestMarker alone, so any bar ParseRecord needs beside the marker
  // has to come from the lines themselves.
  ScoreRef back = ParseRecord(lines.substr(0, feed) + BestMarker + lines.substr(feed + 1));
  ASSERT_TRUE(back);
  EXPECT_EQ(RecordText(*back), RecordText(r));
  // Mode 1, plus 100 times level 2, plus 1000 times flags 3: 3201.
  EXPECT_EQ(scored::TableKey(r), 1 + 200 + 3000);
}

TEST(ServerProtocol, LoginReplyAsTheGameReadsIt) {
  const std::string reply = scored::LoginReply(true, {"Hello", " ", "Third line"});
  EXPECT_EQ(reply.rfind("Welcome!", 0), 0u);
  // A blank line of the message travels as a single space, so the reply never has two line feeds
  // in a row; hence the Trim below.
  EXPECT_EQ(reply.find("\n\n"), std::string::npos);
  const std::string motd = SplitText(reply, "|", 2);
  EXPECT_EQ(SplitText(motd, "\n", 1), "Hello");
  EXPECT_EQ(Trim(SplitText(motd, "\n", 2)), "");
  EXPECT_EQ(SplitText(motd, "\n", 3), "Third line");
  EXPECT_EQ(SplitText(motd, "\n", 4), "-+-");
  // With no message lines the field between the bars is empty and the closing "-+-" line is left
  // out too.
  EXPECT_EQ(scored::LoginReply(false, {}), "Password Correct||");
}

TEST(ServerProtocol, MessageOfTheDayFile) {
  std::string error;
  auto motd = scored::ReadMotd("One\r\n\r\nThree\r\n\r\n\r\n", &error);
  ASSERT_TRUE(motd);
  // Carriage returns are dropped, a blank line inside becomes a space, and blank lines at the end
  // vanish.
  EXPECT_EQ(*motd, (std::vector<std::string>{"One", " ", "Three"}));
  EXPECT_TRUE(scored::ReadMotd("", &error)->empty());
  std::string nineteen, twenty;
  for (int i = 0; i < 19; ++i) nineteen += "line\n";
  // The twentieth line counts although no line feed ends it; 19 is the most allowed.
  twenty = nineteen + "one more";
  EXPECT_EQ(scored::ReadMotd(nineteen, &error)->size(), 19u);
  EXPECT_FALSE(scored::ReadMotd(twenty, &error));
  // A bar would end the message field early, since the game splits the reply at bars.
  EXPECT_FALSE(scored::ReadMotd("a|b", &error));
  EXPECT_FALSE(scored::ReadMotd("a\tb", &error));
}

}  // namespace
