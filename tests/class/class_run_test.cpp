// The class client's deciding half on its own, with no server: what each answer means for a
// game's result, how the closing menu makes a game's result due and asks for the next game, and
// what the caption bar says of the class.
#include <gtest/gtest.h>

#include "hosts/classplay/class_run.h"

namespace morbi::test {
namespace {

using classroom::Answer;
using classroom::ClassRun;
using classroom::Exchange;
using classroom::Fate;

classroom::ClassGame a_game() {
  classroom::ClassGame game;
  game.server = "http://127.0.0.1:9";
  game.session = "s1";
  game.clock = "09:41:27";
  game.board = "BOARD";
  game.class_name = "Prova";
  return game;
}

Answer answered(long status, std::string body) {
  Answer a;
  a.status = status;
  a.body = std::move(body);
  return a;
}

Answer no_answer(std::string why) {
  Answer a;
  a.failure = std::move(why);
  return a;
}

Caption caption_of(std::string kind) {
  Caption c;
  c.kind = std::move(kind);
  c.italian = {"riga 1", "riga 2"};
  c.english = {"line 1", "line 2"};
  return c;
}

TEST(ClassRun, EachAnswerToAResultIsTakenRefusedOrTriedAgain) {
  struct Row {
    const char* name;
    Answer answer;
    Fate fate;
    const char* why;  // part of what the report says the server did, for the ones not taken
  };
  const Row rows[] = {
      {"placed", answered(200, R"({"placed":true,"place":3,"name":"Ada","points":19501.5,"board":[]})"), Fate::Placed,
       ""},
      {"counted, no place", answered(200, R"({"placed":false,"place":null,"name":"Ada","points":-5})"), Fate::Counted,
       ""},
      {"taken already", answered(409, R"({"error":"this game's result is already taken"})"), Fate::Refused,
       "answers 409: this game's result is already taken"},
      {"too old", answered(410, "{}"), Fate::Refused, "answers 410"},
      {"bad keys", answered(400, R"({"error":"not a key script"})"), Fate::Refused, "answers 400: not a key script"},
      {"too early", answered(425, "{}"), Fate::NotTaken, "answers 425"},
      {"too many", answered(429, "{}"), Fate::NotTaken, "answers 429"},
      {"broken", answered(500, R"({"error":"the disk is full"})"), Fate::NotTaken, "answers 500: the disk is full"},
      {"busy", answered(503, "{}"), Fate::NotTaken, "answers 503"},
      {"not JSON", answered(200, "{\"placed\":"), Fate::NotTaken, "answers with something that is not a JSON object"},
      {"no answer", no_answer("cannot be reached (refused)"), Fate::NotTaken, "cannot be reached (refused)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClassRun run(a_game());
    ASSERT_TRUE(run.take_key("\r"));
    ASSERT_TRUE(run.take_key("D"));
    run.saved();
    const std::optional<Exchange> sent = run.next_exchange(0);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->kind, Exchange::Kind::Result);
    EXPECT_EQ(sent->path, "/api/result");
    // The record's words as JSON writes them, "<" and ">" escaped.
    EXPECT_EQ(sent->body, R"({"session":"s1","keys":"\u003cEnter\u003e D","board":"BOARD"})");
    EXPECT_FALSE(run.next_exchange(0)) << "a second exchange while one is out";
    run.answered(*sent, row.answer, 0);
    const classroom::RunGame& game = run.games()[0];
    EXPECT_EQ(game.fate, row.fate);
    EXPECT_NE(game.why.find(row.why), std::string::npos) << game.why;
    const std::vector<classroom::ToKeep> keep = run.to_keep(false);
    if (row.fate != Fate::NotTaken) {
      EXPECT_TRUE(keep.empty());
      EXPECT_FALSE(run.next_exchange(100)) << "an answered result is sent again";
      continue;
    }
    // Not taken: kept with what the next start needs, and tried again after a few seconds.
    ASSERT_EQ(keep.size(), 1u);
    EXPECT_EQ(keep[0].bytes, R"({"server":"http://127.0.0.1:9","session":"s1","keys":"\u003cEnter\u003e D",)"
                             R"("clock":"09:41:27","board":"BOARD"})"
                             "\n");
    run.kept_in(0, "/own/class-result.unsaved-1", "");
    EXPECT_TRUE(run.to_keep(false).empty()) << "kept twice";
    EXPECT_FALSE(run.next_exchange(1)) << "tried again at once";
    const std::optional<Exchange> again = run.next_exchange(6);
    ASSERT_TRUE(again);
    run.answered(*again, answered(200, R"({"placed":true,"place":1})"), 6);
    const std::vector<classroom::Effect> effects = run.take_effects();
    ASSERT_FALSE(effects.empty());
    EXPECT_EQ(effects.back().forget, "/own/class-result.unsaved-1") << "the kept file of a result placed stays";
    EXPECT_EQ(effects.back().report,
              "the result of game 1 is on the class board at http://127.0.0.1:9 now, in place 1");
  }
}

// The closing menu's first question ends a game: its result is due though it saved nothing, and
// the next game is asked for first (the server times it from then). The screen after the menu
// begins that game, whose result is the whole record up to it, with its own session.
TEST(ClassRun, TheClosingMenuSendsTheGameAndAsksForTheNext) {
  ClassRun run(a_game());
  run.caption(caption_of("title"));
  for (const char* key : {"\r", "S"}) ASSERT_TRUE(run.take_key(key));
  run.caption(caption_of("menu-question ask=play-again"));
  EXPECT_EQ(run.games().size(), 2u);
  const std::optional<Exchange> follow = run.next_exchange(0);
  ASSERT_TRUE(follow);
  EXPECT_EQ(follow->kind, Exchange::Kind::Follow);
  EXPECT_EQ(follow->path, "/api/start");
  EXPECT_EQ(follow->body, R"({"after":"s1"})");
  run.answered(*follow, answered(200, R"({"session":"s2","clock":"09:41:27","game":2,"file":""})"), 0);
  const std::optional<Exchange> first = run.next_exchange(0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->body, R"({"session":"s1","keys":"\u003cEnter\u003e S","board":"BOARD"})");
  run.answered(*first, answered(200, R"({"placed":false,"name":"Ada","points":-5})"), 0);
  // The menu's next questions are the same game's; the example after them is the next one's.
  run.caption(caption_of("menu-question ask=another-player"));
  EXPECT_EQ(run.current_index(), 0u);
  ASSERT_TRUE(run.take_key("S"));
  ASSERT_TRUE(run.take_key("\r"));
  run.caption(caption_of("name-entry again"));
  EXPECT_EQ(run.current_index(), 1u);
  EXPECT_FALSE(run.take_key(std::string(1, '\x01'))) << "a key the record has no word for is recorded";
  ASSERT_TRUE(run.take_key("\x1b"));
  run.saved();
  const std::optional<Exchange> second = run.next_exchange(0);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->body,
            R"({"session":"s2","keys":"\u003cEnter\u003e S S \u003cEnter\u003e \u003cEsc\u003e","board":"BOARD"})");
  run.answered(*second, answered(200, R"({"placed":true,"place":2,"name":"Bea","points":3})"), 0);
  EXPECT_EQ(run.games()[1].number, 2);
  EXPECT_EQ(run.note(false),
            "Game 1 (Ada): -5 lire, counted for the class, not on the board. Game 2 (Bea): on the class board, in "
            "place 2.");
  EXPECT_FALSE(run.has_work());
}

TEST(ClassRun, AGameTheServerGivesNoSessionIsNotCountedAndNeverSent) {
  ClassRun run(a_game());
  run.caption(caption_of("title"));
  run.caption(caption_of("menu-question ask=play-again"));
  const std::optional<Exchange> follow = run.next_exchange(0);
  ASSERT_TRUE(follow);
  // Busy: asked again after a few seconds, not before.
  run.answered(*follow, answered(503, "{}"), 0);
  std::optional<Exchange> next = run.next_exchange(1);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->kind, Exchange::Kind::Result) << "the first game's result waits for the next game's start";
  run.answered(*next, answered(200, R"({"placed":true,"place":4})"), 1);
  EXPECT_FALSE(run.next_exchange(2));
  next = run.next_exchange(5.5);
  ASSERT_TRUE(next);
  ASSERT_EQ(next->kind, Exchange::Kind::Follow);
  run.answered(*next, answered(404, R"({"error":"no such game to follow: start one with {}"})"), 5.5);
  run.caption(caption_of("example"));
  run.saved();
  EXPECT_EQ(run.games()[1].fate, Fate::NotCounted);
  EXPECT_FALSE(run.next_exchange(100)) << "a game with no session is sent";
  const FileUpdate update = run.save_update(1);
  EXPECT_FALSE(update.ok);
  EXPECT_NE(update.detail.find("answers 404: no such game to follow"), std::string::npos) << update.detail;
}

// A server's session that could not be one (endless, or with characters a name of a kept
// result may not hold) is no game, at the start and for the next game alike.
TEST(ClassRun, AnOddSessionFromTheServerIsNoGame) {
  const std::string start = R"({"clock":"09:41:27","file":"","board":[],"session":")";
  EXPECT_NO_THROW(classroom::game_of_start("http://h:1", answered(200, start + "a1.094127.5.9.1.ff\"}")));
  for (const std::string& odd : {std::string(300, 'a'), std::string("../../x"), std::string("a b"), std::string("")}) {
    SCOPED_TRACE(odd);
    EXPECT_THROW(classroom::game_of_start("http://h:1", answered(200, start + odd + "\"}")), std::runtime_error);
    ClassRun run(a_game());
    run.caption(caption_of("title"));
    run.caption(caption_of("menu-question ask=play-again"));
    const std::optional<Exchange> follow = run.next_exchange(0);
    ASSERT_TRUE(follow);
    run.answered(*follow, answered(200, R"({"clock":"09:41:27","game":2,"session":")" + odd + "\"}"), 0);
    run.caption(caption_of("example"));
    EXPECT_EQ(run.games()[1].fate, Fate::NotCounted);
  }
}

// The caption bar names the class on the first screen and at the table, says what became of a
// result not on the class board, and what a reset leaves.
TEST(ClassRun, TheCaptionBarSpeaksOfTheClass) {
  ClassRun run(a_game());
  const Caption first = run.caption(caption_of("title"));
  EXPECT_EQ(first.english.back(), "Playing for the class \"Prova\": the result goes to its board.");
  EXPECT_EQ(first.italian.back(), "Giochi per la classe \"Prova\": il risultato va alla sua classifica.");
  EXPECT_EQ(first.english.size(), 3u);
  EXPECT_EQ(run.caption(caption_of("leaderboard place=2")).english.back(),
            "The board of the class \"Prova\": place, name, points.");
  EXPECT_EQ(run.caption(caption_of("menu-question ask=reset-board")).english.back(),
            "In class the class board stays; either way the program ends after this.");
  run.caption(caption_of("example"));
  run.saved();
  const std::optional<Exchange> sent = run.next_exchange(0);
  ASSERT_TRUE(sent);
  run.answered(*sent, answered(500, "{}"), 0);
  run.to_keep(false);
  run.kept_in(0, "/own/kept", "");
  EXPECT_EQ(run.caption(caption_of("leaderboard place=2 save-fault=x")).english.back(),
            "The result is not on the class board yet: it is kept and sent at the next start.");
}

}  // namespace
}  // namespace morbi::test
