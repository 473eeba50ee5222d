// Keys typed ahead, as the caption bar says them, and which moments are the ones that pass on
// the clock while such keys pile up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "caption/cues.h"
#include "console/caption.h"
#include "console/type_ahead.h"
#include "tests/support/rig.h"

namespace morbi::cues {
namespace {

using Lines = std::vector<std::string>;

TEST(TypedAhead, TheBarsLastLineSaysHowManyKeysWait) {
  const TypedAheadWords words = typed_ahead_words();
  const Caption march = caption_of(Passing{Moment::TitleMarch});  // three lines in both languages
  const Caption run = caption_of(HiddenRun{2});                   // two lines
  ASSERT_EQ(march.italian.size(), 3u);
  ASSERT_EQ(run.english.size(), 2u);
  const struct {
    const Caption& caption;
    CaptionChoice choice;
    std::size_t waiting;
    Lines expected;
  } cases[] = {
      {march, CaptionChoice::Italian, 0, march.italian},
      {march,
       CaptionChoice::Italian,
       2,
       {march.italian[0], march.italian[1], "2 tasti in attesa: risponderanno alle prossime pause"}},
      {march,
       CaptionChoice::English,
       1,
       {march.english[0], march.english[1], "1 key typed ahead will answer the next pause"}},
      {run,
       CaptionChoice::English,
       15,
       {run.english[0], run.english[1], "15 keys typed ahead will answer the next pauses"}},
      {run,
       CaptionChoice::Italian,
       1,
       {run.italian[0], run.italian[1], "1 tasto in attesa: risponderà alla prossima pausa"}},
      {run, CaptionChoice::Off, 3, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption.kind + " waiting " + std::to_string(c.waiting));
    EXPECT_EQ(lines_with_typed_ahead(c.caption, c.choice, c.waiting, words, TypeAhead::Keep), c.expected);
  }
}

// Under the teacher's Drop, no moment's caption may still promise that keys typed now are kept:
// the march's and the teacher's talk's line says they are dropped; under Keep it stays.
TEST(TypedAhead, UnderDropNoCaptionSaysKeysAreKept) {
  const TypedAheadWords words = typed_ahead_words();
  const Caption march = caption_of(Passing{Moment::TitleMarch});
  const Caption talk = caption_of(Passing{Moment::LessonTalk});
  const std::string dropped_en = "Keys pressed now are dropped with a blip (the teacher's choice).";
  const std::string dropped_it = "I tasti premuti ora sono scartati con un bip (scelta del docente).";
  const struct {
    const Caption& caption;
    CaptionChoice choice;
    TypeAhead policy;
    std::size_t waiting;
    Lines expected;
  } cases[] = {
      {march, CaptionChoice::English, TypeAhead::Drop, 0, {march.english[0], dropped_en, march.english[2]}},
      {march, CaptionChoice::Italian, TypeAhead::Drop, 0, {march.italian[0], dropped_it, march.italian[2]}},
      {march, CaptionChoice::English, TypeAhead::Keep, 0, march.english},
      {talk, CaptionChoice::Italian, TypeAhead::Drop, 0, {talk.italian[0], dropped_it}},
      {talk,
       CaptionChoice::English,
       TypeAhead::Drop,
       2,
       {talk.english[0], dropped_en, "2 keys typed ahead will answer the next pauses"}},
      {talk, CaptionChoice::Off, TypeAhead::Drop, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption.kind);
    EXPECT_EQ(lines_with_typed_ahead(c.caption, c.choice, c.waiting, words, c.policy), c.expected);
  }
  // Every moment that passes, in both languages: none of the lines promising kept keys is left.
  for (int m = 0; m < static_cast<int>(Moment::Count); ++m) {
    const Caption caption = caption_of(Passing{static_cast<Moment>(m)});
    for (const CaptionChoice choice : {CaptionChoice::Italian, CaptionChoice::English})
      for (const std::string& line : lines_with_typed_ahead(caption, choice, 0, words, TypeAhead::Drop))
        for (const char* promise :
             {"count for the pauses", "read afterwards", "valgono per le pause", "si leggono dopo"})
          EXPECT_EQ(line.find(promise), std::string::npos) << caption.kind << ": \"" << line << "\"";
  }
}

// The moments a key typed is kept for the pauses after (or dropped, by a teacher's choice):
// the march and the title page held, the free swing, the runs, the teacher's talk, the
// comparison and the farewell. A key in the title box skips the march; every pause and every
// input waits for keys. Saying the moment tells the host so, apart from the caption: a caption
// set afterwards (or none at all, as a host without captions shows) changes nothing.
TEST(TypedAhead, OnlyTheMomentsThatPassOnTheClockDropKeys) {
  const struct {
    Cue cue;
    bool passing;
  } cases[] = {
      {Passing{Moment::TitleBox}, false},
      {Passing{Moment::TitleMarch}, true},
      {Passing{Moment::TitlePage}, true},
      {Passing{Moment::FreeSwing}, true},
      {Passing{Moment::LessonTalk}, true},
      {Passing{Moment::Comparison}, true},
      {Passing{Moment::LessonFarewell}, true},
      {HiddenRun{0}, true},
      {Replay{3}, true},
      {KeyPause{PauseScreen::Invitation, {}}, false},
      {KeyPause{PauseScreen::LessonCover, {}}, false},
      {ReplayAhead{}, false},
      {Verdict{}, false},
      {QuestionAsked{}, false},
      {Stake{}, false},
      {NameEntry{}, false},
      {MenuQuestion{MenuAsk::ResetBoard}, false},
      {LessonPageShown{3}, false},
  };
  test::Rig rig;
  EXPECT_EQ(rig.host.typed_keys(), TypedKeys::ForNow) << "before the program says a moment";
  for (const auto& c : cases) {
    const std::string kind = caption_of(c.cue).kind;
    say(rig.con, c.cue);
    rig.con.caption(Caption{});
    const TypedKeys now = rig.host.typed_keys();
    EXPECT_EQ(now, c.passing ? TypedKeys::Ahead : TypedKeys::ForNow) << kind;
    EXPECT_EQ(drops_typed_key(TypeAhead::Drop, now), c.passing) << kind;
    EXPECT_FALSE(drops_typed_key(TypeAhead::Keep, now)) << kind << ": the game's own way drops a key";
  }
}

// The title's captions name the window's own keys, F1 in the words of the language it leads to.
TEST(TypedAhead, TheTitleNamesTheHostsKeys) {
  for (const Moment m : {Moment::TitleBox, Moment::TitleMarch, Moment::TitlePage}) {
    const Caption c = caption_of(Passing{m});
    ASSERT_EQ(c.italian.size(), 3u) << c.kind;
    ASSERT_EQ(c.english.size(), 3u) << c.kind;
    EXPECT_EQ(c.italian[2].rfind("F1 English captions, ", 0), 0u) << c.italian[2];
    EXPECT_NE(c.english[2].find("sottotitoli in italiano"), std::string::npos) << c.english[2];
    for (const std::string& line : {c.italian[2], c.english[2]})
      for (const char* key : {"F10 ", "F11 ", "F12 "}) EXPECT_NE(line.find(key), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace morbi::cues
