// qingchuan-update-service: answers the planner's update check from a releases
// file. It listens on 127.0.0.1 only; a public deployment puts a TLS proxy in
// front of it. Port 0 picks a free port, which is printed on the first line of
// standard output so that a test or a supervisor can connect to it.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include <httplib.h>

#include "check.h"
#include "guarded_server.h"
#include "page_origins.h"
#include "releases.h"

namespace {

using qingchuan::update::CorsPolicy;
using qingchuan::update::error_reply;
using qingchuan::update::kDesktopOrigin;
using qingchuan::update::ReleaseTable;
using qingchuan::update::Reply;

constexpr const char* kCheckPath = "/api/update/check";
constexpr const char* kHost = "127.0.0.1";
// A request is three short texts; anything much larger is not a check. A
// browser's head holds some twenty fields, a proxy adds a few.
constexpr qingchuan::update::RequestLimits kLimits{
    .max_head_bytes = 16 * 1024, .max_header_fields = 64, .max_body_bytes = 16 * 1024};
// A check arrives in one piece within milliseconds; a client that dribbles it
// is dropped after this long, whatever it has sent.
constexpr std::chrono::milliseconds kRequestDeadline{3000};
// Each connection holds a worker until it is answered or dropped, so a few
// dozen slow clients cannot take every worker; idle workers cost little.
constexpr std::size_t kWorkers = 64;

struct Options {
  std::string releases_path;
  int port = -1;
  std::set<std::string, std::less<>> origins{kDesktopOrigin};
};

[[noreturn]] void usage(const std::string& problem) {
  std::cerr << "qingchuan-update-service: " << problem << "\n"
            << "usage: qingchuan-update-service --releases FILE --port N [--origin ORIGIN]...\n"
            << "  --port 0 picks a free port and prints it; --origin adds a page origin\n"
            << "  allowed to read answers (" << kDesktopOrigin << " always is).\n";
  std::exit(2);
}

Options parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) usage("missing value after " + arg);
    const std::string value = argv[++i];
    if (arg == "--releases") {
      options.releases_path = value;
    } else if (arg == "--port") {
      char* end = nullptr;
      const long port = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || port < 0 || port > 65535) usage("bad port " + value);
      options.port = static_cast<int>(port);
    } else if (arg == "--origin") {
      options.origins.insert(value);
    } else {
      usage("unknown option " + arg);
    }
  }
  if (options.releases_path.empty()) usage("--releases is required");
  if (options.port < 0) usage("--port is required");
  return options;
}

ReleaseTable load_releases(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::cerr << "qingchuan-update-service: cannot read " << path << "\n";
    std::exit(1);
  }
  std::stringstream text;
  text << file.rdbuf();
  auto loaded = ReleaseTable::from_json(text.str());
  if (auto* problem = std::get_if<std::string>(&loaded)) {
    std::cerr << "qingchuan-update-service: " << path << ": " << *problem << "\n";
    std::exit(1);
  }
  return std::get<ReleaseTable>(std::move(loaded));
}

void set_headers(httplib::Response& res, const qingchuan::update::Headers& headers) {
  for (const auto& [name, value] : headers) res.set_header(name, value);
}

// Reads the body, chunked or not, and stops as soon as it passes the limit.
Reply check_request_body(const ReleaseTable& releases, const httplib::Request& req,
                         const httplib::ContentReader& read_body) {
  // The library would call a multipart receiver that is not given; a check is JSON anyway.
  if (req.is_multipart_form_data()) return error_reply(400, "the request body is not JSON");
  qingchuan::update::LimitedBody body(kLimits.max_body_bytes);
  const bool whole = read_body([&](const char* data, std::size_t size) { return body.append({data, size}); });
  if (body.too_large()) return error_reply(413, "request too large");
  if (!whole) return error_reply(400, "the request body did not arrive whole");
  return qingchuan::update::check_update(releases, body.text());
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse_options(argc, argv);
  const ReleaseTable releases = load_releases(options.releases_path);
  const CorsPolicy cors(options.origins);

  // SIGINT and SIGTERM are taken by a waiting thread that stops the server;
  // blocking them first keeps the server's own threads from receiving them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  qingchuan::update::GuardedServer server(kLimits, kRequestDeadline, kWorkers);

  server.Options(kCheckPath, [&](const httplib::Request& req, httplib::Response& res) {
    const auto [status, headers] =
        cors.preflight(req.get_header_value("Origin"), req.get_header_value("Access-Control-Request-Method"));
    res.status = status;
    set_headers(res, headers);
  });
  server.Post(kCheckPath,
              [&](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read_body) {
                const auto reply = check_request_body(releases, req, read_body);
                set_headers(res, cors.response_headers(req.get_header_value("Origin")));
                res.status = reply.status;
                res.set_content(reply.body, "application/json");
              });
  server.Get(kCheckPath, [&](const httplib::Request& req, httplib::Response& res) {
    const auto reply = error_reply(405, "use POST");
    set_headers(res, cors.response_headers(req.get_header_value("Origin")));
    res.set_header("Allow", "POST, OPTIONS");
    res.status = reply.status;
    res.set_content(reply.body, "application/json");
  });
  // Every other failure the library finds (unknown path, malformed request) also answers in JSON.
  server.set_error_handler([&](const httplib::Request& req, httplib::Response& res) {
    if (!res.body.empty()) return;
    set_headers(res, cors.response_headers(req.get_header_value("Origin")));
    const char* message = res.status == 404 ? "not found" : res.status == 413 ? "request too large" : "bad request";
    res.set_content(error_reply(res.status, message).body, "application/json");
  });

  const int port = server.bind_port(kHost, options.port);
  if (port < 0) {
    std::cerr << "qingchuan-update-service: cannot bind " << kHost << ":" << options.port << "\n";
    return 1;
  }
  std::cout << "listening on http://" << kHost << ":" << port << std::endl;

  std::atomic<bool> ended{false};
  std::thread stopper([&server, &ended, stop_signals] {
    int received = 0;
    sigwait(&stop_signals, &received);
    // The library's stop() does nothing until the server runs: a signal that
    // comes right after the start waits for it, or it would be lost.
    while (!ended && !server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server.stop();
  });
  const bool served = server.listen_after_bind();
  ended = true;
  // listen_after_bind only returns after stop() or a failure; a failure still
  // has to release the waiting thread.
  if (!served) pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  return served ? 0 : 1;
}
