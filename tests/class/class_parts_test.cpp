// The class server's own pieces on their own: its JSON text, the games' tokens and the record
// of placed games, the teacher's secret, and the replay's bound on a record and its pixels.
#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

#include "class/private_file.h"
#include "class/replay_check.h"
#include "class/sessions.h"
#include "tests/class/server_case.h"
#include "tests/support/rig.h"
#include "wire/json_text.h"

namespace morbi::test {
namespace {
namespace fs = std::filesystem;

TEST(ClassJson, MarkupInNamesIsWrittenAsEscapes) {
  EXPECT_EQ(classroom::json_string("<b>&\"\\\n"), "\"\\u003cb\\u003e\\u0026\\\"\\\\\\u000a\"");
  std::string error;
  const auto parsed = classroom::parse_string_object(R"({"a":"\u00e8\ud83d\ude00\/"})", error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->at("a"), "\xC3\xA8\xF0\x9F\x98\x80/");
  EXPECT_FALSE(classroom::parse_string_object(R"({"a":"\ud83d"})", error)) << "a lone surrogate";
  EXPECT_FALSE(classroom::parse_string_object("{\"a\":\"\x01\"}", error)) << "a raw control character";
}

using classroom::Claim;
using classroom::Session;
using classroom::Sessions;

constexpr Sessions::Limits kHour{3600, 1000};

fs::perms others_bits(const fs::path& file) {
  return fs::status(file).permissions() & (fs::perms::group_all | fs::perms::others_all);
}

// A token is taken only as the server signed it: any change of a field, of the signature or of
// the key makes it no game at all.
TEST(ClassSessions, OnlyATokenTheServerSignedIsAGame) {
  TempFolder dir;
  Sessions sessions(dir.path() / "graduor", kHour);
  ASSERT_EQ(sessions.load(1000), "");
  const auto [token, opened] = sessions.open(1000, std::string("10:20:30"));
  EXPECT_EQ(opened.clock, "10:20:30");
  const std::size_t last = token.size() - 1;
  const std::string other_digit = token[last] == '0' ? "1" : "0";
  classroom::SessionKey other_key{};
  other_key.fill(7);
  std::string other_id = opened.id;
  other_id[0] = other_id[0] == 'a' ? 'b' : 'a';
  const struct {
    const char* what;
    std::string token;
  } forged[] = {
      {"the signature's last digit changed", token.substr(0, last) + other_digit},
      {"another clock", std::string(token).replace(33, 6, "000000")},
      {"an earlier start", std::string(token).replace(40, 4, "0999")},
      {"another game's id", other_id + token.substr(32)},
      {"signed by another key", classroom::session_token(other_key, opened)},
      {"cut short", token.substr(0, token.size() - 2)},
      {"a dot more", token + "."},
      {"nothing", ""},
      {"the old servers' bare id", opened.id},
  };
  Session s;
  for (const auto& f : forged) EXPECT_EQ(sessions.claim(f.token, 1001, s), Claim::Unknown) << f.what;
  ASSERT_EQ(sessions.claim(token, 1001, s), Claim::Ok);
  EXPECT_EQ(s.id, opened.id);
  EXPECT_EQ(s.clock, "10:20:30");
  EXPECT_EQ(s.started, 1000);
  EXPECT_EQ(s.expires, 1000 + 3600);
}

// The life of one game: busy while its result is placed, open again after a refusal, placed
// once for good (across a restart), refused once its lifetime has passed.
TEST(ClassSessions, AGameIsPlacedOnceAcrossRestartsAndExpiresAfterItsLifetime) {
  TempFolder dir;
  const fs::path board = dir.path() / "graduor";
  std::string token, other;
  {
    Sessions sessions(board, kHour);
    ASSERT_EQ(sessions.load(1000), "");
    token = sessions.open(1000).first;
    other = sessions.open(1000).first;
    Session s;
    ASSERT_EQ(sessions.claim(token, 1010, s), Claim::Ok);
    EXPECT_EQ(sessions.claim(token, 1010, s), Claim::Busy) << "a result being placed";
    EXPECT_EQ(sessions.finish(s, false, 1010), "");
    ASSERT_EQ(sessions.claim(token, 1020, s), Claim::Ok) << "a refused result gives its game back";
    EXPECT_EQ(sessions.finish(s, true, 1020), "");
    EXPECT_EQ(sessions.claim(token, 1030, s), Claim::AlreadyPlaced);
  }
  Sessions again(board, kHour);
  ASSERT_EQ(again.load(1100), "");
  Session s;
  EXPECT_EQ(again.claim(token, 1100, s), Claim::AlreadyPlaced) << "placed before the restart";
  EXPECT_EQ(again.claim(other, 1000 + 3601, s), Claim::Expired);
  ASSERT_EQ(again.claim(other, 1000 + 3600, s), Claim::Ok) << "the last second of its lifetime";
  EXPECT_EQ(others_bits(Sessions::key_file(board)), fs::perms::none);
  EXPECT_EQ(others_bits(Sessions::record_file(board)), fs::perms::none);
}

// A kill while a line is written leaves it cut short: that line is dropped at the next start,
// every line before it kept, and the lines written after it are whole.
TEST(ClassSessions, ALineCutShortByAKillLosesNothingBeforeIt) {
  TempFolder dir;
  const fs::path board = dir.path() / "graduor";
  std::vector<std::string> tokens;
  std::vector<Session> games;
  {
    Sessions sessions(board, kHour);
    ASSERT_EQ(sessions.load(1000), "");
    for (int i = 0; i < 4; ++i) {
      tokens.push_back(sessions.open(1000).first);
      Session s;
      ASSERT_EQ(sessions.claim(tokens.back(), 1000, s), Claim::Ok);
      games.push_back(s);
    }
    for (int i = 0; i < 3; ++i) ASSERT_EQ(sessions.finish(games[static_cast<std::size_t>(i)], true, 1000), "");
  }
  // The fourth game's line, as far as a kill let it go.
  const std::string whole = read_text(Sessions::record_file(board));
  write_text_file(Sessions::record_file(board), whole + games[3].id.substr(0, 20));
  Session s;
  {
    Sessions again(board, kHour);
    ASSERT_EQ(again.load(1001), "");
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(again.claim(tokens[static_cast<std::size_t>(i)], 1001, s), Claim::AlreadyPlaced) << i;
    ASSERT_EQ(again.claim(tokens[3], 1001, s), Claim::Ok) << "the game whose line was cut short";
    ASSERT_EQ(again.finish(s, true, 1001), "");
  }
  Sessions third(board, kHour);
  ASSERT_EQ(third.load(1002), "");
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(third.claim(tokens[static_cast<std::size_t>(i)], 1002, s), Claim::AlreadyPlaced) << i;
  EXPECT_EQ(third.placed_count(), 4u);
}

// The record holds the games placed within a lifetime: older lines go at the next start, and
// while the server runs once they are half the record.
TEST(ClassSessions, TheRecordDropsGamesOnceTheyHaveExpired) {
  TempFolder dir;
  const fs::path board = dir.path() / "graduor";
  const Sessions::Limits minute{60, 1'000'000};
  Sessions sessions(board, minute);
  ASSERT_EQ(sessions.load(0), "");
  const auto place = [&](std::int64_t at) {
    Session s;
    ASSERT_EQ(sessions.claim(sessions.open(at).first, at, s), Claim::Ok);
    ASSERT_EQ(sessions.finish(s, true, at), "");
  };
  // A game a second for an hour: at most a minute's games are alive at any time.
  for (std::int64_t t = 0; t < 3600; ++t) place(t);
  EXPECT_LE(sessions.placed_count(), 62u);
  // Each line is an id, a blank, ten digits and a line end (44 bytes); the record never holds
  // more than twice the live ones and the 1024 of slack before it is written again.
  EXPECT_LE(sessions.record_bytes(), (2 * 62 + 1024 + 1) * 44u);
  EXPECT_EQ(read_text(Sessions::record_file(board)).size(), sessions.record_bytes());
  Sessions later(board, minute);
  ASSERT_EQ(later.load(3600 + 120), "");
  EXPECT_EQ(later.placed_count(), 0u);
  EXPECT_EQ(read_text(Sessions::record_file(board)), "") << "expired games kept in the record";
}

// A record that cannot take the line: the result is not answered as placed, and its game is
// still not placed again by this run.
TEST(ClassSessions, AGameWhoseLineCannotBeWrittenIsNotTakenAgain) {
  TempFolder dir;
  const fs::path board = dir.path() / "graduor";
  Sessions sessions(board, kHour);
  ASSERT_EQ(sessions.load(1000), "");
  const std::string token = sessions.open(1000).first;
  Session s;
  ASSERT_EQ(sessions.claim(token, 1000, s), Claim::Ok);
  // No file of this process may grow past its size now.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit{};
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit tight = old_limit;
  tight.rlim_cur = 0;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  const std::string failed = sessions.finish(s, true, 1000);
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_NE(failed.find("graduor.class-placed"), std::string::npos) << "the failure names no file: " << failed;
  EXPECT_EQ(sessions.claim(token, 1001, s), Claim::AlreadyPlaced);
}

// Files beside the board that another account could read or has made are not the server's.
TEST(ClassSessions, AKeyOrRecordOthersCouldReadIsRefused) {
  const struct {
    fs::path (*file)(const fs::path&);
    fs::perms mode;
  } cases[] = {
      {Sessions::key_file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read},
      {Sessions::key_file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read},
      {Sessions::record_file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_write},
  };
  for (const auto& k : cases) {
    TempFolder dir;
    const fs::path board = dir.path() / "graduor";
    { ASSERT_EQ(Sessions(board, kHour).load(1000), ""); }
    fs::permissions(k.file(board), k.mode);
    const std::string why = Sessions(board, kHour).load(1000);
    EXPECT_NE(why.find(k.file(board).string()), std::string::npos) << why;
    EXPECT_NE(why.find("other accounts"), std::string::npos) << why;
  }
  // A link in the key's place is not followed.
  TempFolder dir;
  write_text_file(dir.path() / "elsewhere", std::string(64, 'a'));
  fs::create_symlink(dir.path() / "elsewhere", Sessions::key_file(dir.path() / "graduor"));
  EXPECT_NE(Sessions(dir.path() / "graduor", kHour).load(1000), "");
  // A pipe in either place is refused at once (no wait for a writer), and a key file far larger
  // than a key is refused without being read whole.
  for (fs::path (*file)(const fs::path&) : {Sessions::key_file, Sessions::record_file}) {
    TempFolder piped;
    const fs::path board = piped.path() / "graduor";
    if (file == Sessions::record_file) {
      ASSERT_EQ(Sessions(board, kHour).load(1000), "");
    }
    fs::remove(file(board));
    ASSERT_EQ(::mkfifo(file(board).c_str(), 0600), 0);
    const std::string why = Sessions(board, kHour).load(1000);
    EXPECT_NE(why.find(file(board).string()), std::string::npos) << why;
  }
  TempFolder huge;
  const fs::path board = huge.path() / "graduor";
  { ASSERT_EQ(Sessions(board, kHour).load(1000), ""); }
  fs::resize_file(Sessions::key_file(board), std::uintmax_t{1} << 30);  // sparse: costs no disk
  const std::string why = Sessions(board, kHour).load(1000);
  EXPECT_NE(why.find(Sessions::key_file(board).string()), std::string::npos) << why;
}

// Servers given one key file take each other's games: a token one signed is claimed by the
// other, with no board file of either. The shared key is held to the same rules as the board's.
TEST(ClassSessions, AKeyFileSharedByServersSignsForThemAll) {
  TempFolder dir;
  const fs::path key = dir.path() / "class-key";
  Sessions first(std::nullopt, kHour, key), second(std::nullopt, kHour, key);
  ASSERT_EQ(first.load(1000), "");
  ASSERT_EQ(second.load(1000), "");
  EXPECT_EQ(fs::status(key).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(read_text(key).substr(0, 64).find_first_not_of("0123456789abcdef"), std::string::npos);
  const auto [token, session] = first.open(1000);
  Session claimed;
  EXPECT_EQ(second.claim(token, 1001, claimed), Claim::Ok);
  EXPECT_EQ(claimed.id, session.id);
  // A server with a key of its own signs nothing the others take.
  Sessions stranger(std::nullopt, kHour);
  EXPECT_EQ(stranger.claim(token, 1001, claimed), Claim::Unknown);
  // Only the key was written.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"class-key"});

  fs::permissions(key, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const std::string why = Sessions(std::nullopt, kHour, key).load(1000);
  EXPECT_NE(why.find(key.string()), std::string::npos) << why;
  EXPECT_NE(why.find("other accounts"), std::string::npos) << why;
}

// The teacher's secret is made once, kept 0600 across restarts, and made anew only when asked.
TEST(ClassSecret, TheSecretIsKeptUntilANewOneIsAskedFor) {
  TempFolder dir;
  const fs::path board = dir.path() / "graduor";
  const classroom::TeacherSecret first = classroom::teacher_secret(board, false);
  EXPECT_TRUE(first.made);
  EXPECT_EQ(first.file, dir.path() / "graduor.class-secret");
  EXPECT_EQ(read_text(first.file), first.secret + "\n");
  EXPECT_EQ(others_bits(first.file), fs::perms::none);
  const classroom::TeacherSecret again = classroom::teacher_secret(board, false);
  EXPECT_FALSE(again.made);
  EXPECT_EQ(again.secret, first.secret);
  const classroom::TeacherSecret renewed = classroom::teacher_secret(board, true);
  EXPECT_NE(renewed.secret, first.secret);
  EXPECT_EQ(classroom::teacher_secret(board, false).secret, renewed.secret);
  // A teacher's own secret is taken as written; a blank one or one others can read is not.
  write_text_file(first.file, "Lavagna-2a\n");
  EXPECT_EQ(classroom::teacher_secret(board, false).secret, "Lavagna-2a");
  for (const char* bad : {"", "short", "two words here\n"}) {
    write_text_file(first.file, bad);
    EXPECT_THROW(classroom::teacher_secret(board, false), std::runtime_error) << bad;
  }
  write_text_file(first.file, "Lavagna-2a\n");
  fs::permissions(first.file, fs::perms::group_read, fs::perm_options::add);
  EXPECT_THROW(classroom::teacher_secret(board, false), std::runtime_error);
}

// 100,000 games in a row, each started and placed, then a restart that still knows them all.
TEST(ClassSessionsLong, AHundredThousandGamesAndARestart) {
  TempFolder dir;
  const fs::path board = dir.path() / "graduor";
  constexpr int kGames = 100'000;
  std::vector<std::string> some;
  {
    Sessions sessions(board, {4 * 3600, 1'000'000});
    ASSERT_EQ(sessions.load(1'000'000), "");
    for (int i = 0; i < kGames; ++i) {
      const std::int64_t at = 1'000'000 + i / 10;  // ten games a second: under three hours
      const std::string token = sessions.open(at).first;
      Session s;
      ASSERT_EQ(sessions.claim(token, at, s), Claim::Ok) << i;
      ASSERT_EQ(sessions.finish(s, true, at), "") << i;
      if (i % 9973 == 0) some.push_back(token);
    }
    EXPECT_EQ(sessions.placed_count(), static_cast<std::size_t>(kGames));
  }
  Sessions again(board, {4 * 3600, 1'000'000});
  ASSERT_EQ(again.load(1'000'000 + kGames / 10), "");
  EXPECT_EQ(again.placed_count(), static_cast<std::size_t>(kGames));
  Session s;
  for (const std::string& token : some) EXPECT_EQ(again.claim(token, 1'000'000 + kGames / 10, s), Claim::AlreadyPlaced);
  const std::string fresh = again.open(1'000'000 + kGames / 10).first;
  EXPECT_EQ(again.claim(fresh, 1'000'000 + kGames / 10, s), Claim::Ok);
}

TEST(ReplayCheck, ARecordThatRunsOnForeverIsCutShort) {
  const classroom::PictureShelf pictures({asset_dir()});
  classroom::ReplayBounds bounds;
  bounds.max_input_waits = 10;
  const classroom::ReplayVerdict verdict =
      classroom::replay_record(pictures, kWinClock, golden("win/keys"), golden("win/board-before"), bounds);
  EXPECT_EQ(verdict.outcome, classroom::ReplayOutcome::TooLong);
  EXPECT_LE(verdict.input_waits, 10);
}

// The server's replay paints no pixels, and plays the same game for it: the goldens' records
// (at their own clocks and at others, placed or not) give the same verdict both ways.
TEST(ReplayCheck, AReplayThatPaintsNothingGivesTheSameVerdict) {
  const classroom::PictureShelf pictures({asset_dir()});
  const struct {
    const char* record;
    const char* clock;
  } cases[] = {{"win", "09:41:27"},  {"win", "12:00:00"},  {"win", "23:59:59"},
               {"lose", "16:05:48"}, {"lose", "09:41:27"}, {"lose", "00:00:00"}};
  for (const auto& k : cases) {
    const std::string keys = golden(std::string(k.record) + "/keys");
    const std::string before = golden(std::string(k.record) + "/board-before");
    const classroom::ReplayVerdict painted =
        classroom::replay_record(pictures, k.clock, keys, before, {}, classroom::ReplayPixels::Painted);
    const classroom::ReplayVerdict skipped =
        classroom::replay_record(pictures, k.clock, keys, before, {}, classroom::ReplayPixels::Skipped);
    const std::string what = std::string(k.record) + " at " + k.clock;
    EXPECT_EQ(skipped.outcome, painted.outcome) << what;
    EXPECT_EQ(skipped.detail, painted.detail) << what;
    EXPECT_EQ(skipped.result.name, painted.result.name) << what;
    EXPECT_EQ(skipped.result.points, painted.result.points) << what;
    EXPECT_EQ(skipped.input_waits, painted.input_waits) << what;
    EXPECT_EQ(skipped.game_seconds, painted.game_seconds) << what;
  }
  // The golden winning game at its clock: Ada's 19501.5, as its transcript's board says.
  const classroom::ReplayVerdict win =
      classroom::replay_record(pictures, "09:41:27", golden("win/keys"), golden("win/board-before"));
  ASSERT_EQ(win.outcome, classroom::ReplayOutcome::Finished);
  EXPECT_EQ(win.result.points, 19501.5f);
  // Its save comes after the last tone it waits for, and its time is the whole game's.
  EXPECT_GE(win.game_seconds, last_waited_tone_end("win"));
  EXPECT_LT(win.game_seconds, static_cast<double>(kAGamesTime));
}

}  // namespace
}  // namespace morbi::test
