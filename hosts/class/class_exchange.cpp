/*
 * Sends one JSON POST at a time through libcurl and turns its outcome into an Answer: a status and
 * body, or a failure in words. post() sets up a fresh easy handle for each call and drives it on
 * the shared multi handle in a loop that looks at stopped_ on each round. The multi handle is
 * there because stop(), on another thread, can wake its poll, which a plain blocking transfer
 * would not allow. The header and body callbacks share one Received, whose verdict on size post()
 * reads afterwards.
 */
#include "hosts/class/class_exchange.h"

#include <mutex>
#include <stdexcept>

#include <curl/curl.h>

namespace morbi::classroom {
namespace {

// What one transfer has received: every byte counts against the cap, headers as well as body.
struct Received {
  std::size_t cap = 0;
  std::size_t bytes = 0;
  bool too_large = false;
  std::string body;

  // A total equal to the cap still passes: with a cap of 10, pieces of 6 and 4 bytes are taken and
  // one byte more is refused. The total never shrinks, so a refusal is final.
  bool take(std::size_t more) {
    bytes += more;
    if (bytes > cap) too_large = true;
    return !too_large;
  }
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  (void)data;
  auto* received = static_cast<Received*>(user);
  return received->take(size * count) ? size * count : 0;  // anything else ends the transfer
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* received = static_cast<Received*>(user);
  // Counted before it is stored, so body never grows past the cap. Returning 0 for a piece that is
  // not empty makes libcurl abort the transfer.
  if (!received->take(size * count)) return 0;
  received->body.append(data, size * count);
  return size * count;
}

void init_curl_once() {
  static std::once_flag once;
  // When the lambda throws, call_once leaves the flag unset, so the next Exchanges built tries the
  // start again.
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("libcurl cannot start");
  });
}

// Owns what one transfer needs. libcurl keeps only a pointer to the header list, so the list has
// to live until the transfer is over.
struct Easy {
  CURL* handle = curl_easy_init();
  curl_slist* headers = nullptr;
  ~Easy() {
    curl_slist_free_all(headers);
    curl_easy_cleanup(handle);
  }
};

}  // namespace

Exchanges::Exchanges(ExchangeLimits limits) : limits_(limits) {
  init_curl_once();
  multi_ = curl_multi_init();
  if (!multi_) throw std::runtime_error("libcurl cannot start");
}

Exchanges::~Exchanges() { curl_multi_cleanup(static_cast<CURLM*>(multi_)); }

void Exchanges::stop() {
  // Set before the wakeup, so the loop finds it true once woken. A wakeup that comes while nothing
  // polls makes the next poll return at once, so a stop between the loop's check and its poll is
  // not lost.
  stopped_ = true;
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

Answer Exchanges::post(const std::string& url, const std::string& json) {
  Answer answer;
  if (stopped_) {
    answer.failure = "the game is ending";
    answer.stopped = true;
    return answer;
  }
  Easy easy;
  if (!easy.handle) {
    answer.failure = "libcurl cannot start an exchange";
    return answer;
  }
  Received received;
  received.cap = limits_.largest_answer;
  char error[CURL_ERROR_SIZE] = "";
  CURL* e = easy.handle;
  easy.headers = curl_slist_append(easy.headers, "Content-Type: application/json");
  easy.headers = curl_slist_append(easy.headers, "Accept: application/json");
  // A name with nothing after the colon removes that header, so libcurl does not hold back a
  // larger body to wait for "100 Continue".
  easy.headers = curl_slist_append(easy.headers, "Expect:");
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_NOPROXY, "*");  // a class server is reached directly, as before
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "morbilantesca");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, easy.headers);
  // libcurl does not copy these bytes; json outlives the transfer because post() returns only when
  // it is over.
  curl_easy_setopt(e, CURLOPT_POSTFIELDS, json.data());
  curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(json.size()));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.deadline.count()));
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connect_deadline.count()));
  // Ends the transfer early when the announced length is over the cap; the count in Received
  // catches a length that was not announced.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.largest_answer));
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &received);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &received);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error);

  auto* multi = static_cast<CURLM*>(multi_);
  if (curl_multi_add_handle(multi, e) != CURLM_OK) {
    answer.failure = "libcurl cannot start an exchange";
    return answer;
  }
  CURLcode result = CURLE_OK;
  bool done = false;
  while (!done) {
    if (stopped_) {
      answer.stopped = true;
      break;
    }
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      // No message will come for the transfer now, so an error code is set here to lead into the
      // general failure below.
      result = CURLE_FAILED_INIT;
      done = true;
      break;
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left))
      if (message->msg == CURLMSG_DONE && message->easy_handle == e) {
        result = message->data.result;
        done = true;
      }
    if (!done) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);  // libcurl's own timers wake it sooner
  }
  // The easy handle must leave the multi handle before Easy's destructor frees it; after a stop
  // this also drops the unfinished transfer.
  curl_multi_remove_handle(multi, e);

  // The order matters: a transfer cut off by the callbacks ends as a write error, so too_large has
  // to be asked before the general failure.
  if (answer.stopped) {
    answer.failure = "the game is ending";
  } else if (received.too_large || result == CURLE_FILESIZE_EXCEEDED) {
    answer.failure = "answers with more than " + bytes_text(limits_.largest_answer);
  } else if (result == CURLE_OPERATION_TIMEDOUT) {
    answer.failure = "gives no whole answer within " + seconds_text(limits_.deadline);
  } else if (result == CURLE_COULDNT_CONNECT || result == CURLE_COULDNT_RESOLVE_HOST) {
    answer.failure = std::string("cannot be reached (") + (*error ? error : curl_easy_strerror(result)) + ")";
  } else if (result != CURLE_OK) {
    answer.failure = std::string("gives no whole answer (") + (*error ? error : curl_easy_strerror(result)) + ")";
  } else {
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &answer.status);
    answer.body = std::move(received.body);
  }
  if (!answer.answered()) answer.status = 0;
  return answer;
}

}  // namespace morbi::classroom
