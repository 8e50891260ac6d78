// The HTTP server with the limits the library lacks. Each connection carries
// one request: its head must pass screen_request_head and the whole request
// must arrive within a deadline, after which the connection is dropped, so a
// slow client holds a worker for a few seconds at most. The library then
// reads the request through a stream that ends where the head's body budget
// ends, and answers it with the handlers registered as usual.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include <httplib.h>

#include "request_limits.h"

namespace qingchuan::update {

class GuardedServer : public httplib::Server {
 public:
  GuardedServer(RequestLimits limits, std::chrono::milliseconds deadline, std::size_t workers);

  /// Binds host:port (port 0 picks a free one) with the system's full queue
  /// of waiting connections instead of the library's five. Gives the bound
  /// port, or -1.
  int bind_port(const std::string& host, int port);

 private:
  bool process_and_close_socket(socket_t sock) override;
  bool serve_one_request(socket_t sock, std::chrono::steady_clock::time_point deadline);

  RequestLimits limits_;
  std::chrono::milliseconds deadline_;
  socket_t listen_socket_ = INVALID_SOCKET;
};

}  // namespace qingchuan::update
