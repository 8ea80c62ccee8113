/*
 * Fetches http and https addresses with libcurl, either blocking the caller or on a detached
 * thread that hands the result to MainThread. During a transfer the callbacks fill the response
 * through a shared Transfer and stop it when a size limit is passed or only the headers are
 * wanted. The flags they leave there let get tell such a stop from a real failure. A process-wide
 * Workers object counts the running threads and carries the abort flag that the progress callback
 * polls.
 */
#include "platform/web/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cctype>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/MainThread.h"

namespace cb::web {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n'))
    t.remove_suffix(1);
  return t;
}

// Workers run detached. When the process ends the abort flag makes libcurl
// give up at its next progress tick, and the exit waits (at most 2 s) for
// the workers to leave.
struct Workers {
  std::mutex m;
  std::condition_variable idle;
  std::atomic<bool> abort{false};
  size_t running = 0;
  ~Workers() {
    abort = true;
    std::unique_lock lock(m);
    idle.wait_for(lock, std::chrono::seconds(2), [this] { return running == 0; });
  }
};
Workers& workers() {
  static Workers w;
  return w;
}

// Lives on the stack of get for one transfer; libcurl passes its address to the callbacks, which
// run inside curl_easy_perform.
struct Transfer {
  const HttpRequest* request;
  HttpResponse* response;
  size_t headerBytes = 0;
  bool tooLarge = false;
  bool stoppedAtBody = false;
};

size_t onBody(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t len = size * n;
  if (t->request->headersOnly) {
    t->stoppedAtBody = true;
    return 0;  // the headers are in; end here
  }
  // Checked before appending, so the body never exceeds the limit even when the server declares no
  // length.
  if (t->response->body.size() + len > t->request->maxBodyBytes) {
    t->tooLarge = true;
    return 0;  // aborts the transfer
  }
  t->response->body.append(data, len);
  return len;
}

size_t onHeader(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t len = size * n;
  // The count is not reset when a new status line clears the headers, so the limit covers all
  // answers of one transfer together.
  t->headerBytes += len;
  if (t->headerBytes > t->request->maxHeaderBytes) {
    t->tooLarge = true;
    return 0;
  }
  std::string_view line(data, len);
  if (line.starts_with("HTTP/")) {
    t->response->headers.clear();  // a new answer (after a 100 Continue)
    return len;
  }
  const size_t colon = line.find(':');
  if (colon != std::string_view::npos && colon > 0)
    t->response->headers.emplace_back(lower(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
  return len;
}

int onProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return workers().abort ? 1 : 0; }

void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::optional<std::string> HttpResponse::header(std::string_view name) const {
  const std::string key = lower(name);
  for (const auto& [k, v] : headers)
    if (k == key) return v;
  return std::nullopt;
}

HttpResponse get(const HttpRequest& request) {
  globalInit();
  HttpResponse r;
  const std::string scheme = lower(request.url.substr(0, request.url.find(':')));
  if (scheme != "http" && scheme != "https") {
    r.error = "only http and https addresses are fetched";
    return r;
  }
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    r.error = "could not start a transfer";
    return r;
  }
  Transfer t{&request, &r};
  char err[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are not followed: a 301 comes back as ok, with its location among the headers for
  // the caller to act on.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // libcurl reads 0 as its default connect timeout, and as no limit at all for the total, so both
  // are raised to at least 1 ms.
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, request.connectTimeoutMs));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, std::max(1L, request.totalTimeoutMs));
  // With headersOnly a large declared length must not fail the transfer, because the body is never
  // taken.
  if (!request.headersOnly)
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
  // libcurl calls the progress function only while NOPROGRESS is 0; without this the abort flag
  // would go unseen.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, err);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "citybus");
  const CURLcode code = curl_easy_perform(c);
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
  // A callback that returns 0 for a non-empty chunk makes libcurl report a write error, so the
  // flags are tested before the general error case. A headersOnly answer with no body never
  // reaches onBody and is judged by the later branches.
  if (t.stoppedAtBody && code == CURLE_WRITE_ERROR && r.status > 0) {
    if (r.status >= 400) r.error = "status " + std::to_string(r.status);
    r.ok = r.status < 400;
  } else if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    r.error = "the answer is larger than allowed";
  } else if (code != CURLE_OK) {
    r.error = err[0] ? err : curl_easy_strerror(code);
  } else if (r.status >= 400) {
    r.error = "status " + std::to_string(r.status);
  } else {
    r.ok = true;
  }
  return r;
}

void getAsync(HttpRequest request, std::function<void(const HttpResponse&)> done) {
  globalInit();
  Workers& w = workers();
  {
    // Counted before the thread starts, so inFlight and the wait at exit include a worker that has
    // not run yet.
    std::lock_guard lock(w.m);
    ++w.running;
  }
  std::thread([request = std::move(request), done = std::move(done)]() mutable {
    auto r = std::make_shared<HttpResponse>(get(request));
    Workers& w = workers();
    // Failed fetches reach done too, with error set; once the process is ending the result is
    // dropped.
    if (!w.abort) MainThread::post([r, done = std::move(done)] { if (done) done(*r); });
    std::lock_guard lock(w.m);
    --w.running;
    // Notified under the lock: the waiting destructor cannot resume until it is released, so w
    // still exists here.
    w.idle.notify_all();
  }).detach();
}

size_t inFlight() {
  std::lock_guard lock(workers().m);
  return workers().running;
}

}  // namespace cb::web
