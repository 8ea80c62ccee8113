#pragma once
// HTTP GET off the main thread (libcurl).
//
//   cb::web::HttpRequest q{.url = "http://127.0.0.1:8080/"};
//   cb::web::getAsync(q, [](const cb::web::HttpResponse& r) {  // on the main thread
//     if (r.ok) if (auto d = r.header("date")) use(*d);
//   });
//
// Each request runs on its own worker thread with a connect timeout, a total
// timeout and a cap on the body; the answer is handed to the main thread with
// MainThread::post, so `done` runs at a frame's hand-off step and may touch
// game objects (hold them by Ref: the scene may be gone by then). Only http
// and https addresses are fetched, redirects are not followed, and a slow or
// silent server costs the game nothing but the wait.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cb::web {

struct HttpRequest {
  std::string url;
  long connectTimeoutMs = 5000;
  long totalTimeoutMs = 10000;
  size_t maxBodyBytes = 64 * 1024;   ///< a longer body fails the request
  size_t maxHeaderBytes = 16 * 1024; ///< all header lines together
  /// Only the status and headers matter: the transfer ends where the body
  /// begins (a large page costs nothing) and the body stays empty.
  bool headersOnly = false;
};

struct HttpResponse {
  bool ok = false;        ///< a complete answer with a status below 400
  std::string error;      ///< why not, when !ok
  long status = 0;        ///< 0 when no answer came
  std::vector<std::pair<std::string, std::string>> headers;  ///< names in lower case, in order
  std::string body;

  /// The first header named `name` (any case), trimmed.
  std::optional<std::string> header(std::string_view name) const;
};

/// Blocks the calling thread until the answer or a timeout. Any thread.
HttpResponse get(const HttpRequest& request);

/// Runs get() on a worker thread and posts `done` to the main thread.
void getAsync(HttpRequest request, std::function<void(const HttpResponse&)> done);

/// Workers of getAsync still fetching (their answer not posted yet).
size_t inFlight();

}  // namespace cb::web
