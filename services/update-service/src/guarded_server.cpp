#include "guarded_server.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <variant>

namespace qingchuan::update {

namespace {

using Clock = std::chrono::steady_clock;

// How long a client's further bytes are read and dropped before its
// connection is closed; a client that has its answer closes its side at once.
constexpr auto kLinger = std::chrono::milliseconds(500);

// Waits until the socket is ready for the events or the moment has passed.
bool wait_for(socket_t sock, short events, Clock::time_point until) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    pollfd watched{sock, events, 0};
    const int ready = poll(&watched, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

bool send_all(socket_t sock, std::string_view data) {
  while (!data.empty()) {
    const ssize_t sent = send(sock, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Closing a socket while request bytes are still unread makes the kernel
// reset the connection, and the client may then lose the answer before it
// reads it. So the sending side is shut first and whatever the client still
// sends is dropped for a short while.
void close_lingering(socket_t sock) {
  shutdown(sock, SHUT_WR);
  const auto until = Clock::now() + kLinger;
  char sink[4096];
  while (wait_for(sock, POLLIN, until) && recv(sock, sink, sizeof sink, 0) > 0) {
  }
  close(sock);
}

using NameQuery = int (*)(int, sockaddr*, socklen_t*);

void socket_address(socket_t sock, NameQuery query, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  char host[NI_MAXHOST];
  char service[NI_MAXSERV];
  if (query(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, service, sizeof service,
                  NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    return;
  }
  ip = host;
  port = std::atoi(service);
}

// The request as the library reads it: first the bytes already received,
// then the socket, and nothing past the body budget or after the deadline.
class BudgetedStream final : public httplib::Stream {
 public:
  BudgetedStream(socket_t sock, std::string received, const AcceptedHead& head, Clock::time_point deadline)
      : sock_(sock), buffered_(std::move(received)), deadline_(deadline) {
    const std::size_t body_received = std::min(buffered_.size() - head.head_bytes, head.body_budget);
    buffered_.resize(head.head_bytes + body_received);
    body_left_ = head.body_budget - body_received;
  }

  bool is_readable() const override {
    return position_ < buffered_.size() || (body_left_ > 0 && wait_for(sock_, POLLIN, deadline_));
  }

  bool is_writable() const override { return wait_for(sock_, POLLOUT, Clock::now()); }

  ssize_t read(char* ptr, size_t size) override {
    if (position_ < buffered_.size()) {
      const std::size_t count = std::min(size, buffered_.size() - position_);
      std::memcpy(ptr, buffered_.data() + position_, count);
      position_ += count;
      return static_cast<ssize_t>(count);
    }
    if (body_left_ == 0) return 0;
    if (!wait_for(sock_, POLLIN, deadline_)) return -1;
    const ssize_t count = recv(sock_, ptr, std::min(size, body_left_), 0);
    if (count > 0) body_left_ -= static_cast<std::size_t>(count);
    return count;
  }

  // The socket's send timeout, set by the library on every accepted
  // connection, bounds each write.
  ssize_t write(const char* ptr, size_t size) override {
    return send_all(sock_, {ptr, size}) ? static_cast<ssize_t>(size) : -1;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    socket_address(sock_, getpeername, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    socket_address(sock_, getsockname, ip, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  socket_t sock_;
  std::string buffered_;
  std::size_t position_ = 0;
  std::size_t body_left_ = 0;
  Clock::time_point deadline_;
};

}  // namespace

GuardedServer::GuardedServer(RequestLimits limits, std::chrono::milliseconds deadline, std::size_t workers)
    : limits_(limits), deadline_(deadline) {
  new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
  set_write_timeout(deadline);
  set_socket_options([this](socket_t sock) {
    httplib::default_socket_options(sock);
    listen_socket_ = sock;
  });
}

int GuardedServer::bind_port(const std::string& host, int port) {
  const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
  // Listening again on a listening socket only changes the length of its queue.
  if (bound < 0 || ::listen(listen_socket_, SOMAXCONN) != 0) return -1;
  return bound;
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
  const bool served = serve_one_request(sock, Clock::now() + deadline_);
  close_lingering(sock);
  return served;
}

bool GuardedServer::serve_one_request(socket_t sock, Clock::time_point deadline) {
  std::string received;
  char chunk[4096];
  for (;;) {
    const HeadScreen screen = screen_request_head(received, limits_);
    if (const auto* head = std::get_if<AcceptedHead>(&screen)) {
      BudgetedStream stream(sock, std::move(received), *head, deadline);
      bool connection_closed = true;
      return process_request(stream, /*close_connection=*/true, connection_closed, nullptr);
    }
    if (const auto* refusal = std::get_if<Reply>(&screen)) {
      send_all(sock, refusal_response(*refusal));
      return false;
    }
    if (!wait_for(sock, POLLIN, deadline)) {
      send_all(sock, refusal_response(error_reply(408, "the request did not arrive in time")));
      return false;
    }
    // The screen refuses a head that has reached its limit, so there is room.
    const std::size_t room = limits_.max_head_bytes - received.size();
    const ssize_t count = recv(sock, chunk, std::min(sizeof chunk, room), 0);
    if (count <= 0) return false;  // the client has gone
    received.append(chunk, static_cast<std::size_t>(count));
  }
}

}  // namespace qingchuan::update
