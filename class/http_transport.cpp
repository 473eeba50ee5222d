#include "class/http_transport.h"

#include <sys/resource.h>

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace morbi::classroom {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

// A refusal on its way out gets this long; a client that will not read it is simply let go.
constexpr std::chrono::milliseconds kLastWords{2000};
// After accept fails for want of descriptors, the next try waits this long rather than spinning.
constexpr std::chrono::milliseconds kAcceptPause{100};
// An event stream whose listener has read nothing of its last news for this long is let go.
constexpr std::chrono::seconds kStreamStall{60};

std::string reason_of(int status) {
  const std::string text(http::obsolete_reason(static_cast<http::status>(status)));
  return text.empty() || text == "<unknown-status>" ? "Status" : text;
}

// The answer as it goes on the wire; an event stream's header says chunked and nothing more.
std::string wire_header(const Response& res, bool keep_alive, bool stream, std::size_t length) {
  std::string out = "HTTP/1.1 " + std::to_string(res.status) + " " + reason_of(res.status) + "\r\n";
  if (!res.content_type.empty()) out += "Content-Type: " + res.content_type + "\r\n";
  for (const auto& [name, value] : res.headers) {
    // A route's text never splits the header: a value with a line break is dropped.
    if (value.find_first_of("\r\n") != std::string::npos || name.find_first_of("\r\n: ") != std::string::npos) continue;
    out += name + ": " + value + "\r\n";
  }
  if (stream) out += "Transfer-Encoding: chunked\r\n";
  else out += "Content-Length: " + std::to_string(length) + "\r\n";
  out += keep_alive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  return out;
}

// One piece of an event stream as a chunk: its size line before the text every listener shares.
struct Piece {
  std::shared_ptr<const std::string> text;
  char head[24];
  std::size_t head_size;
  explicit Piece(std::shared_ptr<const std::string> t) : text(std::move(t)) {
    head_size = static_cast<std::size_t>(std::snprintf(head, sizeof head, "%zx\r\n", text->size()));
  }
};
constexpr char kChunkEnd[] = "\r\n";
// Pieces sent in one write, at the most.
constexpr std::size_t kPiecesAWrite = 64;

}  // namespace

std::string address_share(const std::string& address) {
  error_code ec;
  const asio::ip::address a = asio::ip::make_address(address, ec);
  if (ec) return address;
  if (a.is_v4() || a.to_v6().is_v4_mapped()) return normal_address(address).value_or(address);
  const asio::ip::address_v6 v6 = a.to_v6();
  asio::ip::address_v6::bytes_type bytes = v6.to_bytes();
  for (std::size_t i = 8; i < bytes.size(); ++i) bytes[i] = 0;
  return asio::ip::address_v6(bytes).to_string() + "/64";
}

std::optional<std::string> normal_address(std::string_view text) {
  error_code ec;
  const asio::ip::address a = asio::ip::make_address(std::string(text), ec);
  if (ec) return std::nullopt;
  if (a.is_v6() && a.to_v6().is_v4_mapped())
    return asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6()).to_string();
  return a.to_string();
}

std::string forwarded_client(const std::string& peer, const HeaderList& headers,
                             const std::vector<std::string>& trusted) {
  const auto is_trusted = [&](const std::string& a) {
    return std::find(trusted.begin(), trusted.end(), a) != trusted.end();
  };
  if (!is_trusted(peer)) return peer;
  // Each balancer appends the address it heard from: read from the right, past our own.
  std::vector<std::string_view> hops;
  for (const auto& [name, value] : headers) {
    if (!same_header_name(name, "X-Forwarded-For")) continue;
    std::string_view rest = value;
    while (!rest.empty()) {
      const std::size_t comma = rest.find(',');
      hops.push_back(rest.substr(0, comma));
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
  }
  for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
    std::string_view text = *hop;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    const std::optional<std::string> address = normal_address(text);
    // What a trusted balancer wrote is no address: the request stays the balancer's own.
    if (!address) return peer;
    if (!is_trusted(*address)) return *address;
  }
  return peer;
}

class Connection;

struct HttpTransport::Inside : std::enable_shared_from_this<HttpTransport::Inside> {
  Inside(TransportLimits l, Routes r, Refusal f)
      : limits(l), routes(std::move(r)), refusal(std::move(f)), workers(static_cast<std::size_t>(l.workers)) {}

  TransportLimits limits;
  Routes routes;
  Refusal refusal;
  asio::io_context io{1};
  tcp::acceptor acceptor{io};
  asio::thread_pool workers;
  asio::steady_timer accept_pause{io};
  std::vector<std::unique_ptr<asio::steady_timer>> timers;
  std::vector<std::shared_ptr<std::function<void()>>> repeats;
  std::atomic<bool> serving{false};
  std::atomic<bool> stopped{false};

  // Open connections, in all and per address share; any thread may let one go.
  mutable std::mutex count_mutex;
  std::size_t open = 0;
  std::map<std::string, std::size_t> per_share;
  // The connections open now, so a stop closes them all.
  std::map<Connection*, std::weak_ptr<Connection>> live;

  bool admit(const std::string& share) {
    std::lock_guard lock(count_mutex);
    if (open >= limits.max_connections) return false;
    std::size_t& mine = per_share[share];
    if (!share.empty() && mine >= limits.per_address) {
      if (mine == 0) per_share.erase(share);
      return false;
    }
    ++mine;
    ++open;
    return true;
  }
  void let_go(const std::string& share, Connection* c) {
    std::lock_guard lock(count_mutex);
    --open;
    auto it = per_share.find(share);
    if (it != per_share.end() && --it->second == 0) per_share.erase(it);
    live.erase(c);
  }

  void accept();
  void close_all();
  void refuse_at_door(tcp::socket socket, const std::string& why);
};

class Connection : public std::enable_shared_from_this<Connection>, public EventSink {
 public:
  Connection(std::shared_ptr<HttpTransport::Inside> in, tcp::socket socket, std::string address, std::string share)
      : in_(std::move(in)), stream_(std::move(socket)), address_(std::move(address)), share_(std::move(share)) {}
  ~Connection() override { in_->let_go(share_, this); }

  void start() { read_header(); }

  void close() {
    error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

  void send(std::shared_ptr<const std::string> text) override {
    asio::post(stream_.get_executor(), [self = shared_from_this(), text = std::move(text)] {
      if (!self->streaming_ || self->closed_) return;
      if (text->empty()) return;  // (an empty chunk would end the stream)
      if (self->queue_.size() >= self->in_->limits.stream_backlog) return self->end();
      self->queue_.emplace_back(std::move(text));
      self->write_stream();
    });
  }

  /// Whether this event stream's last write has waited too long for its listener.
  void check_stall() {
    if (streaming_ && writing_ > 0 && std::chrono::steady_clock::now() - write_began_ > kStreamStall) end();
  }

 private:
  std::shared_ptr<HttpTransport::Inside> in_;
  beast::tcp_stream stream_;
  std::string address_;
  std::string share_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::shared_ptr<std::string> out_;
  std::shared_ptr<const std::string> shared_out_;
  bool streaming_ = false;
  bool closed_ = false;
  std::deque<Piece> queue_;  // (a deque: the pieces being written stay where they are)
  std::size_t writing_ = 0;  // pieces at the queue's front being written now
  std::chrono::steady_clock::time_point write_began_;
  char probe_[1];

  const TransportLimits& limits() const { return in_->limits; }

  void end() {
    if (closed_) return;
    closed_ = true;
    close();
  }

  // The next request: its whole header within the deadline, counted from its first byte (or, on
  // a fresh connection, from the connection).
  void read_header() {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(limits().max_header_bytes));
    parser_->body_limit(limits().max_body);
    stream_.expires_after(limits().header_deadline);
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](error_code ec, std::size_t) { self->on_header(ec); });
  }

  // A kept-alive connection waits for its next request costing a descriptor and no buffer.
  void wait_idle() {
    if (buffer_.size() > 0) return read_header();  // the client sent its next request already
    buffer_.shrink_to_fit();
    stream_.expires_after(limits().idle_timeout);
    stream_.async_read_some(asio::buffer(probe_), [self = shared_from_this()](error_code ec, std::size_t n) {
      if (ec) return self->end();
      auto into = self->buffer_.prepare(n);
      std::memcpy(into.data(), self->probe_, n);
      self->buffer_.commit(n);
      self->read_header();
    });
  }

  void on_header(error_code ec) {
    if (ec == http::error::end_of_stream || ec == asio::error::eof || ec == asio::error::connection_reset) return end();
    // A header that took too long: its connection is already closed, so there is no one to tell.
    if (ec == beast::error::timeout || in_->stopped) return end();
    if (ec == http::error::body_limit) return refuse(413, "the request is larger than any game's record");
    if (ec == http::error::header_limit) return refuse(431, "the request's header is larger than the server reads");
    if (ec) return refuse(400, "the request is not HTTP the server reads (" + ec.message() + ")");
    const auto& header = parser_->get();
    if (static_cast<std::size_t>(std::distance(header.begin(), header.end())) > limits().max_header_fields)
      return refuse(431, "the request has more header lines than the server reads");
    const auto length = parser_->content_length();
    if (length && *length > limits().max_body) return refuse(413, "the request is larger than any game's record");
    if (parser_->is_done()) return dispatch();
    if (beast::iequals(header[http::field::expect], "100-continue")) {
      out_ = std::make_shared<std::string>("HTTP/1.1 100 Continue\r\n\r\n");
      stream_.expires_after(limits().write_deadline);
      asio::async_write(stream_, asio::buffer(*out_), [self = shared_from_this()](error_code e, std::size_t) {
        if (e) return self->end();
        self->read_body();
      });
      return;
    }
    read_body();
  }

  void read_body() {
    stream_.expires_after(limits().body_deadline);
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](error_code ec, std::size_t) {
      if (ec == beast::error::timeout || self->in_->stopped) return self->end();
      if (ec == http::error::body_limit) return self->refuse(413, "the request is larger than any game's record");
      if (ec == http::error::end_of_stream || ec == asio::error::eof) return self->end();
      if (ec) return self->refuse(400, "the request's body is not HTTP the server reads (" + ec.message() + ")");
      self->dispatch();
    });
  }

  // The route runs on a worker; the answer comes back to this connection's thread.
  void dispatch() {
    stream_.expires_never();
    auto req = std::make_shared<Request>();
    http::request<http::string_body> message = parser_->release();
    parser_.reset();
    req->method = std::string(message.method_string());
    const std::string target(message.target());
    const std::size_t q = target.find('?');
    req->path = target.substr(0, q);
    if (q != std::string::npos) req->query = target.substr(q + 1);
    for (const auto& field : message)
      req->headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    req->body = std::move(message.body());
    req->remote_addr = forwarded_client(address_, req->headers, in_->limits.trusted_proxies);
    const bool keep_alive = message.keep_alive();
    asio::post(in_->workers, [self = shared_from_this(), req, keep_alive] {
      auto res = std::make_shared<Response>();
      if (req->path.empty() || req->path.front() != '/') {
        self->in_->refusal(*res, 400, "the request's target is not a path on this server");
      } else {
        try {
          self->in_->routes(*req, *res);
        } catch (...) {
          *res = Response();
          self->in_->refusal(*res, 500, "the server met a fault");
        }
      }
      asio::post(self->stream_.get_executor(), [self, res, keep_alive] { self->write(std::move(*res), keep_alive); });
    });
  }

  void refuse(int status, const std::string& why) {
    Response res;
    in_->refusal(res, status, why);
    write(std::move(res), false, kLastWords);
  }

  void write(Response res, bool keep_alive, std::optional<std::chrono::milliseconds> deadline = std::nullopt) {
    if (in_->stopped) keep_alive = false;
    const bool stream = static_cast<bool>(res.stream);
    shared_out_ = stream ? nullptr : std::move(res.shared_body);
    const std::size_t length = shared_out_ ? shared_out_->size() : res.body.size();
    out_ = std::make_shared<std::string>(wire_header(res, keep_alive || stream, stream, length));
    if (!stream && !shared_out_) *out_ += res.body;
    // A large answer (the game's WebAssembly) gets a second more for each 64 KiB.
    const auto allowed =
        deadline.value_or(limits().write_deadline + std::chrono::seconds((out_->size() + length) / 65536));
    stream_.expires_after(allowed);
    std::vector<asio::const_buffer> pieces{asio::buffer(*out_)};
    if (shared_out_) pieces.push_back(asio::buffer(*shared_out_));
    asio::async_write(
        stream_, pieces,
        [self = shared_from_this(), keep_alive, open = std::move(res.stream)](error_code ec, std::size_t) {
          self->out_.reset();
          self->shared_out_.reset();
          if (ec) return self->end();
          if (open) return self->begin_stream(open);
          if (!keep_alive) {
            error_code ignored;
            self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
            self->stream_.expires_after(kLastWords);
            return self->drain();
          }
          self->wait_idle();
        });
  }

  // After the last answer, what the client still sends is read and dropped for a moment, so the
  // answer is not lost to a reset, and then the connection is closed.
  void drain() {
    buffer_.clear();
    stream_.async_read_some(buffer_.prepare(4096), [self = shared_from_this()](error_code ec, std::size_t) {
      if (ec) return self->end();
      self->drain();
    });
  }

  void begin_stream(const std::function<void(std::weak_ptr<EventSink>)>& open) {
    streaming_ = true;
    stream_.expires_never();
    open(std::weak_ptr<EventSink>(std::static_pointer_cast<EventSink>(shared_from_this())));
    // The listener says nothing more; its end of the connection closing ends the stream.
    buffer_.clear();
    buffer_.shrink_to_fit();
    stream_.socket().async_read_some(asio::buffer(probe_), [self = shared_from_this()](error_code ec, std::size_t) {
      if (ec) return self->end();
      self->end();  // a listener does not send: one that does is not a page listening
    });
  }

  // Everything queued goes out in one write: a listener that reads fast hears each piece at once,
  // one that reads slowly gets them together.
  void write_stream() {
    if (closed_ || writing_ > 0 || queue_.empty()) return;
    write_began_ = std::chrono::steady_clock::now();
    std::vector<asio::const_buffer> pieces;
    for (const Piece& p : queue_) {
      if (writing_ == kPiecesAWrite) break;
      pieces.push_back(asio::buffer(p.head, p.head_size));
      pieces.push_back(asio::buffer(*p.text));
      pieces.push_back(asio::buffer(kChunkEnd, 2));
      ++writing_;
    }
    asio::async_write(stream_.socket(), pieces, [self = shared_from_this()](error_code ec, std::size_t) {
      if (ec) return self->end();
      self->queue_.erase(self->queue_.begin(), self->queue_.begin() + static_cast<std::ptrdiff_t>(self->writing_));
      self->writing_ = 0;
      self->write_stream();
    });
  }

  friend struct HttpTransport::Inside;
};

void HttpTransport::Inside::refuse_at_door(tcp::socket socket, const std::string& why) {
  // Too many connections: a short answer if the socket takes it at once, and the door closed.
  Response res;
  refusal(res, 503, why);
  const std::string text = wire_header(res, false, false, res.body.size()) + res.body;
  error_code ec;
  socket.non_blocking(true, ec);
  socket.send(asio::buffer(text), 0, ec);
  socket.shutdown(tcp::socket::shutdown_both, ec);
  socket.close(ec);
}

void HttpTransport::Inside::close_all() {
  error_code ignored;
  acceptor.close(ignored);
  accept_pause.cancel();
  for (auto& t : timers) t->cancel();
  std::vector<std::shared_ptr<Connection>> now;
  {
    std::lock_guard lock(count_mutex);
    for (auto& [raw, weak] : live)
      if (auto c = weak.lock()) now.push_back(std::move(c));
  }
  for (auto& c : now) c->end();
}

void HttpTransport::Inside::accept() {
  acceptor.async_accept([self = shared_from_this()](error_code ec, tcp::socket socket) {
    if (self->stopped || !self->acceptor.is_open()) return;
    if (ec) {
      // Out of descriptors or memory for a moment: try again shortly rather than spin.
      self->accept_pause.expires_after(kAcceptPause);
      self->accept_pause.async_wait([self](error_code) {
        if (!self->stopped) self->accept();
      });
      return;
    }
    error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    const tcp::endpoint peer = socket.remote_endpoint(ignored);
    std::string address = peer.address().to_string();
    address = normal_address(address).value_or(address);  // an IPv4 client of an IPv6 socket as IPv4
    const std::vector<std::string>& balancers = self->limits.trusted_proxies;
    // A balancer's connections are every client's behind it: only the count in all caps them.
    std::string share = std::find(balancers.begin(), balancers.end(), address) != balancers.end()
                            ? std::string()
                            : address_share(address);
    if (!self->admit(share)) {
      self->refuse_at_door(std::move(socket), "too many connections are open from this address; close some first");
    } else {
      auto c = std::make_shared<Connection>(self, std::move(socket), std::move(address), std::move(share));
      {
        std::lock_guard lock(self->count_mutex);
        self->live[c.get()] = c;
      }
      c->start();
    }
    self->accept();
  });
}

HttpTransport::HttpTransport(TransportLimits limits, Routes routes, Refusal refusal)
    : inside_(std::make_shared<Inside>(limits, std::move(routes), std::move(refusal))) {}

HttpTransport::~HttpTransport() {
  stop();
  // The routes running now finish; their answers, and every handler still queued, run out here
  // on closed sockets, so nothing holds the transport once it is gone.
  inside_->workers.join();
  inside_->io.restart();
  inside_->io.run();
  inside_->repeats.clear();
}

int HttpTransport::bind(const std::string& address, int port) {
  // Every connection is a descriptor: take as many as this account may.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  error_code ec;
  const asio::ip::address where = asio::ip::make_address(address, ec);
  if (ec) throw std::runtime_error("cannot listen on " + address + ": not an address");
  const tcp::endpoint endpoint(where, static_cast<unsigned short>(port));
  tcp::acceptor& acceptor = inside_->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  // Reusing the address lets a restarted server take its port while old connections linger;
  // two listening servers still cannot share it (no SO_REUSEPORT).
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(inside_->limits.backlog, ec);
  if (ec) {
    error_code ignored;
    acceptor.close(ignored);
    const std::string why = ec == asio::error::address_in_use ? "in use by another program" : ec.message();
    throw std::runtime_error("cannot listen on " + address + " port " + std::to_string(port) + " (" + why + ")");
  }
  return acceptor.local_endpoint().port();
}

void HttpTransport::every(std::chrono::milliseconds period, std::function<void()> tick) {
  auto timer = std::make_unique<asio::steady_timer>(inside_->io);
  asio::steady_timer* t = timer.get();
  inside_->timers.push_back(std::move(timer));
  auto again = std::make_shared<std::function<void()>>();
  *again = [t, period, tick = std::move(tick), again_weak = std::weak_ptr<std::function<void()>>(again)] {
    t->expires_after(period);
    t->async_wait([tick, again_weak](error_code ec) {
      if (ec) return;
      tick();
      if (auto again = again_weak.lock()) (*again)();
    });
  };
  inside_->repeats.push_back(again);
  (*again)();
}

bool HttpTransport::serve() {
  if (!inside_->acceptor.is_open()) return false;
  // Streams whose listeners stopped reading are let go, so they hold no memory for long.
  every(std::chrono::seconds(5), [in = inside_.get()] {
    std::vector<std::shared_ptr<Connection>> now;
    {
      std::lock_guard lock(in->count_mutex);
      for (auto& [raw, weak] : in->live)
        if (auto c = weak.lock()) now.push_back(std::move(c));
    }
    for (auto& c : now) c->check_stall();
  });
  inside_->accept();
  inside_->serving = true;
  inside_->io.run();
  inside_->serving = false;
  return true;
}

void HttpTransport::stop() {
  inside_->stopped = true;
  // On the transport's thread: no new connection, every timer and connection closed; serve()
  // returns as its last handlers finish.
  asio::post(inside_->io, [in = inside_] { in->close_all(); });
}

bool HttpTransport::running() const { return inside_->serving; }

std::size_t HttpTransport::open_connections() const {
  std::lock_guard lock(inside_->count_mutex);
  return inside_->open;
}

}  // namespace morbi::classroom
