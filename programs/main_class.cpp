// morbilantesca-class: one board for a whole class. Serves the browser game in its class mode,
// the standings for the projector and the API the games send their key records to; every result
// is replayed here and placed on the board the game itself keeps.
//
//   morbilantesca-class [--port 8080] [--bind ADDRESS] [--board FILE] [--name "Teoria dei sistemi, 2a"]
//                       [--shared-folder] [--new-secret]
//
// Exit status: 0 when stopped (Ctrl+C), 2 for bad arguments, 1 when the server cannot start.
#include <csignal>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>

#include "app/options.h"
#include "app/program_state.h"
#include "class/address_qr.h"
#include "class/board_keeping.h"
#include "class/class_board.h"
#include "class/class_server.h"
#include "class/http_transport.h"
#include "class/private_file.h"
#include "class/sessions.h"
#include "hosts/desktop/desktop_main.h"
#include "platform/file_places.h"
#include "ranking/board.h"

namespace {
namespace fs = std::filesystem;
namespace room = morbi::classroom;

// run returns these; main also hands kFailed to desktop_main, and kBadArguments reaches
// answer_command_line as well as the --import-board check in run.
constexpr int kStopped = 0;
constexpr int kFailed = 1;
constexpr int kBadArguments = 2;

// The initial values are the defaults, and the setters in specs_for overwrite them. An empty
// board, site, store, key_file or import_board counts as not given, and run then picks the default
// or leaves that feature out.
struct Arguments {
  bool help = false;
  bool version = false;
  std::string bind = "0.0.0.0";
  int port = 8080;
  std::string board;
  std::string name = "MORBILANTESCA";
  std::string site;
  int per_address = 60;
  int connections_per_address = 16;
  std::optional<std::string> clock;
  bool shared_folder = false;
  bool new_secret = false;
  bool bright = false;
  std::vector<std::string> trusted_proxies;
  std::string store;  // what libpq connects with
  std::string key_file;
  std::string import_board;
};

// Both bounds are inclusive. A number too large for long comes back from strtol as the largest
// long, which is above every limit used here, so it is refused like any other value out of range.
int number_in(std::string_view value, int low, int high, const char* option) {
  // strtol needs a terminating zero, which a string_view does not promise, hence the copy.
  const std::string text(value);
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  // *end catches trailing text: "80x" stops at the x. Empty text needs its own test, since strtol
  // gives 0 with end already at the terminator, and --per-address, whose low bound is 0, would
  // take that as no limit.
  if (text.empty() || *end != '\0' || n < low || n > high)
    throw morbi::OptionError(std::string("--") + option + " '" + text + "' is not a number from " +
                             std::to_string(low) + " to " + std::to_string(high));
  return static_cast<int>(n);
}

// The setters hold a reference to `a`, so the Arguments must outlive the returned list. A value
// that does not pass throws OptionError before its field is touched.
std::vector<morbi::OptionSpec> specs_for(Arguments& a) {
  return {
      {"help", 'h', "", "show this help and end", [&a](std::string_view) { a.help = true; }},
      {"version", 0, "", "show the version and end", [&a](std::string_view) { a.version = true; }},
      {"port", 'p', "PORT", "the port the class connects to (default 8080)",
       [&a](std::string_view v) { a.port = number_in(v, 1, 65535, "port"); }},
      {"bind", 0, "ADDRESS", "the address to listen on (default 0.0.0.0: every IPv4 address)",
       [&a](std::string_view v) { a.bind = v; }},
      {"board", 0, "FILE", "the class board (default: your own leaderboard, as the game keeps it)",
       [&a](std::string_view v) { a.board = v; }},
      {"name", 0, "TEXT", "the class's name on the standings page",
       [&a](std::string_view v) {
         // Bytes are counted, not letters: in UTF-8 an accented letter takes two, so 100 of them
         // fill the limit. Exactly 200 bytes still pass.
         if (v.size() > 200) throw morbi::OptionError("--name is longer than 200 bytes");
         a.name = v;
       }},
      {"site", 0, "DIR", "the built browser game (default: installed beside the server)",
       [&a](std::string_view v) { a.site = v; }},
      {"clock", 0, "HH:MM:SS", "every game of the class at this clock: the same game for everyone",
       [&a](std::string_view v) {
         if (!morbi::valid_clock(v)) throw morbi::OptionError("--clock '" + std::string(v) + "' is not HH:MM:SS");
         a.clock = v;
       }},
      {"palette", 0, "standard|bright", "the palette every student's page starts in (default standard)",
       [&a](std::string_view v) {
         if (v != "standard" && v != "bright")
           throw morbi::OptionError("--palette '" + std::string(v) + "' is neither standard nor bright");
         // Only the two known words get this far, so false can only mean standard.
         a.bright = v == "bright";
       }},
      {"per-address", 0, "N", "games started, and results sent, a minute from one address (default 60; 0: no limit)",
       [&a](std::string_view v) { a.per_address = number_in(v, 0, 1000000, "per-address"); }},
      {"connections-per-address", 0, "N",
       "connections open at once from one address (default 16; more when the class comes through one address)",
       [&a](std::string_view v) { a.connections_per_address = number_in(v, 1, 4096, "connections-per-address"); }},
      {"store", 0, "URI|FILE",
       "keep the class in PostgreSQL: a postgresql:// URI or key=value words without a password, or a 0600 "
       "file of yours holding one",
       [&a](std::string_view v) {
         // Only the resolved connection text is kept, not the argument as typed; an argument that
         // cannot be used ends as a bad option, before any server is made.
         const room::StoreArgument target = room::store_argument(v);
         if (!target.error.empty()) throw morbi::OptionError(target.error);
         a.store = target.conninfo;
       }},
      {"key-file", 0, "FILE",
       "the games' signing key (made once, 0600), shared by the servers of one class; the teacher's secret "
       "beside it in FILE.class-secret",
       [&a](std::string_view v) { a.key_file = v; }},
      {"import-board", 0, "FILE", "with --store: this board file is the class's board from now on",
       [&a](std::string_view v) { a.import_board = v; }},
      {"trusted-proxy", 0, "ADDRESS",
       "a load balancer in front of the server (repeatable): its requests count as from the client its "
       "X-Forwarded-For names",
       [&a](std::string_view v) {
         // The address is stored in the form normal_address gives it, not as typed. Unlike the
         // other setters this one appends, so each use of the option adds a proxy.
         const std::optional<std::string> address = room::normal_address(v);
         if (!address) throw morbi::OptionError("--trusted-proxy '" + std::string(v) + "' is not an IP address");
         a.trusted_proxies.push_back(*address);
       }},
      {"shared-folder", 0, "", "the board's folder is shared on purpose: take it though its group may write it",
       [&a](std::string_view) { a.shared_folder = true; }},
      {"new-secret", 0, "", "make a new teacher's secret (the old one no longer resets the board)",
       [&a](std::string_view) { a.new_secret = true; }},
  };
}

const char* const kUsageHead =
    "usage: morbilantesca-class [--port 8080] [--bind ADDRESS] [--board FILE] [--name TEXT] [OPTION]...\n"
    "Serves MORBILANTESCA to a class: the game for browsers, standings for the projector, one board.\n";

// The built browser game: installed in the share folder, or in a build tree beside bin/.
fs::path default_site(const morbi::platform::PlaceInputs& in) {
  // The installed copy wins over the build tree. For the second, a program in build/bin looks in
  // build/web/out/site.
  for (const fs::path& candidate : {in.share_dir / "site", in.executable_dir.parent_path() / "web" / "out" / "site"}) {
    std::error_code ec;
    // Both files must be there, so a half-built folder is passed over. With the error_code a
    // folder that is missing or cannot be read counts as a no instead of throwing, and the next
    // candidate is tried.
    if (!candidate.empty() && fs::is_regular_file(candidate / "morbilantesca.wasm", ec) &&
        fs::is_regular_file(candidate / "class_mode.js", ec))
      return candidate;
  }
  // An empty path does not stop the start: run goes on, and reports a missing browser game once
  // the server is bound.
  return {};
}

// The order matters: arguments, then the configuration, then the signal mask, then the server,
// which takes the finished configuration, and last the thread that waits for a signal while
// serve() blocks.
int run(int argc, char** argv) {
  Arguments args;
  const std::vector<morbi::OptionSpec> specs = specs_for(args);
  const morbi::CommandLineAnswers answers{"morbilantesca-class", kUsageHead, kBadArguments};
  // A value means the command line is already dealt with and is the exit status; without one, args
  // is filled and the start goes on.
  if (const std::optional<int> answered =
          morbi::answer_command_line(answers, specs, args.help, args.version, argc, argv, {}, std::cout, std::cerr))
    return *answered;

  morbi::platform::PlaceInputs inputs = morbi::platform::this_process_place_inputs();
  inputs.board_file = morbi::kLeaderboardFile;
  inputs.marker_picture = morbi::kTitlePageFile;
  room::ServerConfig config;
  config.bind = args.bind;
  config.port = args.port;
  config.class_name = args.name;
  config.limits.per_address_per_minute = args.per_address;
  config.limits.transport.per_address = static_cast<std::size_t>(args.connections_per_address);
  config.limits.transport.trusted_proxies = args.trusted_proxies;
  config.store = args.store;
  // Made absolute now, so a later change of the working directory cannot move it. Left unset, the
  // teacher's secret goes with the board instead of the key.
  if (!args.key_file.empty()) config.key_file = fs::absolute(args.key_file);
  if (!args.import_board.empty()) {
    // This depends on two options that may come in either order, so it can be checked only after
    // the whole line is parsed.
    if (args.store.empty()) {
      std::cerr << "morbilantesca-class: --import-board is for a class kept with --store; the files' board is the "
                   "file itself (--board)\n";
      return kBadArguments;
    }
    config.import_board = fs::path(args.import_board);
  }
  config.board = args.board.empty() ? morbi::platform::game_file_places(inputs).data_dir / morbi::kLeaderboardFile
                                    : fs::absolute(args.board);
  config.site = args.site.empty() ? default_site(inputs) : fs::path(args.site);
  for (const fs::path& dir : {inputs.executable_dir, inputs.share_dir})
    if (!dir.empty()) config.picture_dirs.push_back(dir);
  config.fixed_clock = args.clock;
  config.shared_folder = args.shared_folder;
  config.bright_palette = args.bright;

  const std::vector<std::string> addresses = room::outside_ipv4_addresses();
  const bool every_address = args.bind == "0.0.0.0";
  // Each entry ends in a slash, so "standings" and "teacher" can be appended directly. The list is
  // empty when the server listens on every address but the machine has none to the outside; the
  // uses of front() below check for that.
  std::vector<std::string> shown;
  if (every_address)
    for (const std::string& a : addresses) shown.push_back("http://" + a + ":" + std::to_string(args.port) + "/");
  else shown.push_back("http://" + args.bind + ":" + std::to_string(args.port) + "/");
  config.student_address = shown.empty() ? "" : shown.front();

  // Ctrl+C and the end of a session stop the server from a thread of their own.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGHUP);
  // A new thread inherits this mask, so it is set before the server or the stopper can exist. A
  // thread with these signals unblocked could receive one, and its default action would end the
  // process without stop().
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // Writing to a connection the other side has closed then fails with an error instead of ending
  // the whole server.
  std::signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<room::ClassServer> server;
  fs::path secret_file;
  try {
    // The board's place is checked (by the server) before a secret is written beside it.
    const std::string unsafe = room::unsafe_board_place(config.board, config.shared_folder);
    if (!unsafe.empty()) throw std::runtime_error("will not keep the class board there: " + unsafe);
    // --shared-folder is not passed on here: it speaks for the board's folder, not for the key's.
    if (config.key_file)
      if (const std::string unsafe_key = room::unsafe_board_place(*config.key_file); !unsafe_key.empty())
        throw std::runtime_error("will not keep the signing key there: " + unsafe_key);
    // Servers that share a class share the key, and the teacher's secret beside it.
    const room::TeacherSecret secret = room::teacher_secret(config.key_file.value_or(config.board), args.new_secret);
    // The server is built from config two lines on, so the secret has to be in it by then.
    config.secret = secret.secret;
    secret_file = secret.file;
    server = std::make_unique<room::ClassServer>(config);
    // Binding is separate from serving, so a failure thrown here is reported before any address is
    // printed for the class.
    server->bind();
  } catch (const std::exception& e) {
    std::cerr << "morbilantesca-class: " << e.what() << "\n";
    return kFailed;
  }

  std::cout << "MORBILANTESCA for the class \"" << args.name << "\"\n";
  // A missing browser game is only a warning, since the window game can still join.
  if (const std::string missing = server->browser_game_missing(); !missing.empty())
    std::cout << "The browser game is missing (" << missing << "): the students' page says so, and only the "
              << "window game can join. Build it with ./build.sh class.\n";
  if (shown.empty()) std::cout << "This machine has no network address but loopback: the class cannot reach it.\n";
  std::cout << "The students open:\n";
  for (const std::string& a : shown) std::cout << "  " << a << "\n";
  if (!shown.empty()) {
    std::cout << "The projector shows " << shown.front() << "standings\n";
    for (const std::string& line : room::qr_terminal_lines(shown.front())) std::cout << "  " << line << "\n";
  }
  // The secret itself stays off the projector: only the teacher's account reads its file.
  if (!shown.empty()) std::cout << "The teacher's page is " << shown.front() << "teacher\n";
  // Only the file's path is printed. The endl at the end flushes the text before serve() blocks,
  // so it shows even when the output goes to a pipe.
  std::cout << "The teacher's secret, for the teacher's page and resetting the board, is in " << secret_file.string()
            << "\n"
            << "Ctrl+C stops the server; the board and the placed games stay "
            << (config.store.empty() ? "on disk." : "in the class's database.") << std::endl;

  room::ClassServer* serving = server.get();
  // The thread uses stop_signals and the server by reference and by pointer, both owned by run, so
  // it must be joined before run returns.
  std::thread stopper([&stop_signals, serving] {
    int which = 0;
    // sigwait takes a pending signal from the blocked set without a handler, so stop() runs as
    // ordinary code on this thread, not inside a signal handler.
    sigwait(&stop_signals, &which);
    serving->stop();
  });
  const bool ok = server->serve();
  if (!ok) {
    std::cerr << "morbilantesca-class: the server stopped listening\n";
    // When serve() ends by itself no signal has come, and the stopper would wait in sigwait for
    // ever. SIGTERM is in its set, so this wakes it and the join can finish.
    pthread_kill(stopper.native_handle(), SIGTERM);
  }
  // Destroying a std::thread that is still joinable ends the program through std::terminate, so
  // both outcomes pass through here.
  stopper.join();
  return ok ? kStopped : kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  // What run throws outside its own try block, such as a failure of fs::absolute, leaves through
  // desktop_main.
  return morbi::desktop_main("morbilantesca-class", kFailed, [&] { return run(argc, argv); });
}
