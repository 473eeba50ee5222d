/*
 * Keeps the class's games as lines of JSON in an append-only file, with the same rows in memory
 * for the queries. Loading reads the file line by line and rebuilds the rows, the start of the
 * current lesson and the tally just as the appends update them later. An append writes and syncs
 * its line first and changes memory only when that worked. With no board there is no file, and
 * memory alone is kept. One mutex guards all of this state; the members whose names end in
 * "_locked" expect it to be held already.
 */
#include "class/results_journal.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "class/board_json.h"
#include "class/private_file.h"
#include "wire/json_text.h"

namespace morbi::classroom {
namespace fs = std::filesystem;

namespace {

// A game's line is a few hundred bytes; one far longer is not one the journal wrote.
constexpr std::size_t kLongestLine = 4096;
// kind_of_code searches this list, so a kind left out of it could be written but not read back.
constexpr QuestionKind kKinds[] = {QuestionKind::Sphere1Position, QuestionKind::Sphere2Position,
                                   QuestionKind::Sphere1Velocity, QuestionKind::Sphere2Velocity};

// Takes the text only when the number uses all of it: "12" gives 12, while "12x", " 12" and an
// empty text give none. A value out of the type's range is refused too.
template <typename Number>
std::optional<Number> number_of(std::string_view text) {
  Number n{};
  if (text.empty() || text.size() > 24) return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

// Empty parts are kept: "a;;b" gives three parts, and an empty text gives one empty part. A caller
// counting fields therefore notices a doubled separator.
std::vector<std::string_view> split(std::string_view text, char at) {
  std::vector<std::string_view> parts;
  for (std::size_t from = 0;;) {
    const std::size_t end = text.find(at, from);
    parts.push_back(text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
    if (end == std::string_view::npos) return parts;
    from = end + 1;
  }
}

bool is_bit(std::string_view text) { return text == "0" || text == "1"; }

// "TEST KIND1 KIND2 A1A2 T1T2 STAKE W" for each test, tests apart by ';'.
std::string tests_text(const std::vector<TestRecord>& tests) {
  std::string text;
  for (const TestRecord& t : tests) {
    // A test that asked p1 and v2, answered 1 and 0 where the truths were 1 and 1, begins "1 p1 v2
    // 10 11", then the stake and the winnings. Whether it was right is not written, since the
    // reader can work it out.
    if (!text.empty()) text += ';';
    text += std::to_string(t.test) + ' ' + std::string(kind_code(t.asked[0])) + ' ' +
            std::string(kind_code(t.asked[1])) + ' ' + std::to_string(t.answers[0]) + std::to_string(t.answers[1]) +
            ' ' + std::to_string(t.truths[0]) + std::to_string(t.truths[1]) + ' ' + points_json(t.stake) + ' ' +
            points_json(t.winnings);
  }
  return text;
}

std::optional<std::vector<TestRecord>> tests_of(std::string_view text) {
  std::vector<TestRecord> tests;
  // A game with no tests is valid; without this, split would give one empty part and the row would
  // be refused.
  if (text.empty()) return tests;
  for (std::string_view part : split(text, ';')) {
    const std::vector<std::string_view> f = split(part, ' ');
    // Seven fields, with the answers and the truths as two digits each; the sizes are checked here
    // because the code below indexes both characters.
    if (f.size() != 7 || f[3].size() != 2 || f[4].size() != 2) return std::nullopt;
    TestRecord t;
    const auto test = number_of<int>(f[0]);
    const auto k1 = kind_of_code(f[1]);
    const auto k2 = kind_of_code(f[2]);
    const auto stake = number_of<float>(f[5]);
    const auto winnings = number_of<float>(f[6]);
    if (!test || *test < 1 || *test > 4 || !k1 || !k2 || !stake || !winnings) return std::nullopt;
    // Only 0 and 1 pass, so taking '0' away below gives a bit and nothing else.
    for (int i = 0; i < 2; ++i)
      if (!is_bit(f[3].substr(i, 1)) || !is_bit(f[4].substr(i, 1))) return std::nullopt;
    t.test = *test;
    t.asked = {*k1, *k2};
    t.answers = {f[3][0] - '0', f[3][1] - '0'};
    t.truths = {f[4][0] - '0', f[4][1] - '0'};
    // Both answers must match: answers 10 against truths 11 count as not right.
    t.right = t.answers == t.truths;
    t.stake = *stake;
    t.winnings = *winnings;
    tests.push_back(t);
  }
  if (tests.size() > 4) return std::nullopt;
  return tests;
}

// Reads `fd` whole (it is at most `most` bytes).
std::optional<std::string> read_all(int fd, std::size_t size) {
  std::string bytes(size, '\0');
  std::size_t got = 0;
  // A read may return fewer bytes than asked for, so it goes on from where it got to. An
  // interrupted read is tried again, and other errors leave errno set for the caller's message.
  while (got < bytes.size()) {
    const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    // The file ended sooner than its size said; the text is then cut to what was really read.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace

std::optional<QuestionKind> kind_of_code(std::string_view code) {
  for (QuestionKind kind : kKinds)
    if (kind_code(kind) == code) return kind;
  return std::nullopt;
}

std::string_view kind_code(QuestionKind kind) {
  switch (kind) {
    case QuestionKind::Sphere1Position: return "p1";
    case QuestionKind::Sphere2Position: return "p2";
    case QuestionKind::Sphere1Velocity: return "v1";
    case QuestionKind::Sphere2Velocity: return "v2";
  }
  // Reached only by a value outside the four kinds. No kind has this code, so tests_of would
  // refuse a line holding it.
  return "?";
}

std::string journal_line(const JournalRow& row) {
  // Every member a string, so the journal reads its lines back as the API reads its requests.
  return "{\"time\":\"" + std::to_string(row.time) + "\",\"session\":" + json_string(row.session) + ",\"game\":\"" +
         std::to_string(row.game) + "\",\"name\":" + json_string(row.name) + ",\"clock\":" + json_string(row.clock) +
         ",\"tests\":" + json_string(tests_text(row.tests)) + ",\"winnings\":\"" + points_json(row.winnings) +
         "\",\"place\":\"" + (row.place ? std::to_string(*row.place) : std::string("-")) + "\"}\n";
}

std::string journal_line(const JournalReset& reset) { return "{\"reset\":\"" + std::to_string(reset.time) + "\"}\n"; }

std::optional<JournalRow> read_journal_row(std::string_view line) {
  if (line.size() > kLongestLine) return std::nullopt;
  std::string error;
  const auto members = parse_string_object(line, error);
  // Exactly eight members, and all eight names are looked up below, so a line with an extra or a
  // missing member is refused.
  if (!members || members->size() != 8) return std::nullopt;
  const auto get = [&](const char* name) -> std::optional<std::string> {
    const auto found = members->find(name);
    if (found == members->end()) return std::nullopt;
    return found->second;
  };
  const auto time = get("time"), session = get("session"), game = get("game"), name = get("name"), clock = get("clock"),
             tests = get("tests"), winnings = get("winnings"), place = get("place");
  if (!time || !session || !game || !name || !clock || !tests || !winnings || !place) return std::nullopt;
  JournalRow row;
  const auto t = number_of<std::int64_t>(*time);
  const auto g = number_of<int>(*game);
  const auto w = number_of<float>(*winnings);
  const auto parsed = tests_of(*tests);
  // The name and session limits count bytes, not characters, which matters for a name in UTF-8.
  // The clock is checked for its length only.
  if (!t || !g || *g < 1 || !w || !parsed || clock->size() != 8 || name->size() > 64 || session->size() > 64)
    return std::nullopt;
  // A dash means the game was not placed and leaves the place empty; otherwise it must be 1 to 20,
  // the board's size.
  if (*place != "-") {
    const auto p = number_of<int>(*place);
    if (!p || *p < 1 || *p > 20) return std::nullopt;
    row.place = *p;
  }
  row.time = *t;
  row.session = *session;
  row.game = *g;
  row.name = *name;
  row.clock = *clock;
  row.tests = *parsed;
  row.winnings = *w;
  return row;
}

std::optional<JournalReset> read_journal_reset(std::string_view line) {
  // A reset line with a ten-digit time is 22 bytes, so anything much longer is turned away before
  // it is parsed.
  if (line.size() > 64) return std::nullopt;
  std::string error;
  const auto members = parse_string_object(line, error);
  if (!members || members->size() != 1 || !members->contains("reset")) return std::nullopt;
  const auto t = number_of<std::int64_t>(members->at("reset"));
  if (!t) return std::nullopt;
  return JournalReset{*t};
}

ResultsJournal::ResultsJournal(std::optional<fs::path> board, std::size_t most_bytes)
    : board_(std::move(board)), most_bytes_(most_bytes) {}

ResultsJournal::~ResultsJournal() {
  if (fd_ >= 0) ::close(fd_);
}

fs::path ResultsJournal::file(const fs::path& board) {
  fs::path file = board;
  // Added to the file name itself, not as a further path part: "board.dat" becomes
  // "board.dat.class-journal" in the same folder.
  file += ".class-journal";
  return file;
}

// To be called once, before the first append: with a board, appending fails until the file is
// open, and the rows read here are added to rows_ instead of replacing them.
std::string ResultsJournal::load() {
  if (!board_) return "";
  std::lock_guard lock(mutex_);
  std::error_code ec;
  folder_ = platform::open_parent_checked(*board_, ec);
  if (!folder_) return "cannot open the board's folder (" + ec.message() + ")";
  const std::string name = file(*board_).filename().string();
  const std::string shown = folder_->named(name).string();
  std::string why;
  fd_ = open_private(*folder_, name, why);
  if (fd_ < 0) return why;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return "cannot examine " + shown;
  // A journal larger than the server ever writes is not its own: refused, left as it is.
  if (static_cast<std::size_t>(st.st_size) > most_bytes_)
    return shown + " is larger than the " + std::to_string(most_bytes_) + " bytes the server keeps";
  const std::optional<std::string> bytes = read_all(fd_, static_cast<std::size_t>(st.st_size));
  if (!bytes) return "cannot read " + shown + " (" + std::strerror(errno) + ")";
  std::size_t from = 0;
  // Only text closed by a line end counts as a line. For "A", line end, "BC", the loop takes A and
  // leaves from at 2, where the unfinished BC begins.
  for (std::size_t end; (end = bytes->find('\n', from)) != std::string::npos; from = end + 1) {
    const std::string_view line(bytes->data() + from, end - from);
    if (line.empty()) continue;
    if (std::optional<JournalRow> row = read_journal_row(line)) {
      rows_.push_back(std::move(*row));
      count_locked(rows_.back());
    } else if (read_journal_reset(line)) {
      // The index the next row will get, so the earlier games stay in rows_ but fall outside the
      // lesson, and the tally starts again from zero.
      since_reset_ = rows_.size();
      tally_ = ClassTally{};
    } else {
      ++skipped_;
    }
  }
  // Set before the append below, which checks the room left against it and then adds its own byte.
  size_ = bytes->size();
  // What follows the last line end is a line a kill cut short (its result was never answered),
  // or one mended by hand without its end: it is ended, left for the teacher to see, and skipped.
  if (from < bytes->size()) {
    ++skipped_;
    if (const std::string failed = append_line_locked("\n"); !failed.empty()) return failed;
  }
  return "";
}

bool ResultsJournal::has_room() {
  std::lock_guard lock(mutex_);
  // Sets aside the longest line the reader accepts, not a typical one. With a limit of 10000
  // bytes, there is room at a size of 5904 and none at 5905.
  return size_ + kLongestLine <= most_bytes_;
}

// Needs mutex_ held. Without a board it reports success and writes nothing, which lets the append
// calls go on to update memory.
std::string ResultsJournal::append_line_locked(const std::string& line) {
  if (!board_) return "";
  const std::string shown = folder_ ? folder_->named(file(*board_).filename().string()).string() : "the journal";
  if (fd_ < 0) return shown + " is not open";
  if (size_ + line.size() > most_bytes_)
    return shown + " is full (" + std::to_string(most_bytes_) +
           " bytes): the teacher moves it aside (its rows exported) and the server starts a new one";
  // One write at the end (the file is opened for appending), on the disk before the answer.
  ssize_t n = 0;
  do {
    n = ::write(fd_, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
  if (n != static_cast<ssize_t>(line.size())) {
    const std::string why = n < 0 ? std::strerror(errno) : "the disk took part of the line";
    // A part of a line is cut away again, so the next line starts where it should.
    if (n > 0) (void)::ftruncate(fd_, static_cast<off_t>(size_));
    return "cannot write " + shown + " (" + why + ")";
  }
  if (::fdatasync(fd_) != 0) return "cannot write " + shown + " (" + std::strerror(errno) + ")";
  size_ += line.size();
  return "";
}

std::string ResultsJournal::append(const JournalRow& row) {
  std::lock_guard lock(mutex_);
  std::string failed = append_line_locked(journal_line(row));
  // Memory follows the disk: a game whose line failed is neither listed nor counted, and the
  // caller gets the reason.
  if (failed.empty()) {
    rows_.push_back(row);
    count_locked(rows_.back());
  }
  return failed;
}

std::string ResultsJournal::append(const JournalReset& reset) {
  std::lock_guard lock(mutex_);
  std::string failed = append_line_locked(journal_line(reset));
  if (failed.empty()) {
    // The same two steps load takes at a reset line, so a restart finds the same lesson start;
    // change them together.
    since_reset_ = rows_.size();
    tally_ = ClassTally{};
  }
  return failed;
}

std::vector<JournalRow> ResultsJournal::rows() {
  std::lock_guard lock(mutex_);
  return rows_;
}

std::vector<JournalRow> ResultsJournal::rows_since_reset() {
  std::lock_guard lock(mutex_);
  return {rows_.begin() + static_cast<std::ptrdiff_t>(since_reset_), rows_.end()};
}

void ResultsJournal::count_locked(const JournalRow& row) {
  ++tally_.games;
  for (const TestRecord& t : row.tests)
    for (int i = 0; i < 2; ++i) {
      // The kind's numeric value is the slot in the tally's arrays of four, so the enum's values
      // must stay within 0 to 3. Each test adds two counts, one for each question.
      const auto kind = static_cast<std::size_t>(t.asked[i]);
      ++(t.answers[i] == t.truths[i] ? tally_.right : tally_.wrong)[kind];
    }
}

std::size_t ResultsJournal::count() {
  std::lock_guard lock(mutex_);
  return rows_.size();
}

ClassTally ResultsJournal::tally() {
  std::lock_guard lock(mutex_);
  return tally_;
}

std::vector<JournalRow> ResultsJournal::newest(std::size_t most) {
  std::lock_guard lock(mutex_);
  // The later of two starts wins. With 10 rows and a reset at 4, asking for 3 starts at 7, while
  // asking for 8 starts at 4 and gives 6 rows. The size is compared first because the unsigned
  // subtraction would wrap when fewer rows are kept than asked for.
  const std::size_t from = std::max(since_reset_, rows_.size() > most ? rows_.size() - most : 0);
  return {rows_.begin() + static_cast<std::ptrdiff_t>(from), rows_.end()};
}

std::size_t ResultsJournal::skipped() {
  std::lock_guard lock(mutex_);
  return skipped_;
}

}  // namespace morbi::classroom
