#include "support/loopback_http.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <algorithm>
#include <cctype>

namespace zv::integration {
namespace {

using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // A negative timeout would make poll wait without end, so a passed deadline becomes 0, which
  // still reports a descriptor that is ready now.
  return static_cast<int>(std::max<long long>(0, left));
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Owns one descriptor and closes it on every return path; copying is deleted because two owners
// would close it twice.
class Socket {
 public:
  Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// True means only that the next call on the descriptor will not block: poll also wakes for errors
// and hang-ups, which that call then reports. The remaining time is worked out again after each
// interrupting signal, so signals cannot extend the deadline.
bool waitFor(int fd, short events, Clock::time_point deadline) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int n = ::poll(&p, 1, remainingMs(deadline));
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return false;
  }
}

bool connectLoopback(int fd, int port, Clock::time_point deadline, std::string& error) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return true;
  if (errno != EINPROGRESS) {
    error = std::string("connect: ") + std::strerror(errno);
    return false;
  }
  if (!waitFor(fd, POLLOUT, deadline)) {
    error = "connect: timed out";
    return false;
  }
  // A socket also becomes writable when a pending connect fails, so SO_ERROR decides whether it
  // succeeded.
  int soError = 0;
  socklen_t len = sizeof soError;
  ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
  if (soError != 0) {
    error = std::string("connect: ") + std::strerror(soError);
    return false;
  }
  return true;
}

bool sendAll(int fd, const std::string& data, Clock::time_point deadline, std::string& error) {
  size_t sent = 0;
  while (sent < data.size()) {
    // A send may take only part of the data, hence the offset. MSG_NOSIGNAL turns a connection
    // closed by the peer into an error instead of a SIGPIPE that would end the process.
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      error = std::string("send: ") + std::strerror(errno);
      return false;
    } else if (!waitFor(fd, POLLOUT, deadline)) {
      error = "send: timed out";
      return false;
    }
  }
  return true;
}

// Parses "HTTP/1.1 200 OK\r\nName: value\r\n...\r\n\r\nbody" into `reply`.
bool parseAnswer(const std::string& raw, HttpReply& reply) {
  const size_t headEnd = raw.find("\r\n\r\n");
  if (headEnd == std::string::npos || raw.compare(0, 5, "HTTP/") != 0) return false;
  const size_t space = raw.find(' ');
  if (space == std::string::npos || space > headEnd) return false;
  // In "HTTP/1.1 200 OK" the space is at 8, so atoi starts at 9 and stops after 200.
  reply.status = std::atoi(raw.c_str() + space + 1);
  size_t lineStart = raw.find("\r\n") + 2;
  while (lineStart < headEnd) {
    const size_t lineEnd = raw.find("\r\n", lineStart);
    const std::string line = raw.substr(lineStart, lineEnd - lineStart);
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
      const size_t valueStart = line.find_first_not_of(' ', colon + 1);
      // Names are stored in lower case; a repeated header keeps its last value.
      reply.headers[lower(line.substr(0, colon))] =
          valueStart == std::string::npos ? "" : line.substr(valueStart);
    }
    lineStart = lineEnd + 2;
  }
  reply.body = raw.substr(headEnd + 4);
  return reply.status > 0;
}

// True once `raw` holds a complete answer whose length the headers announce.
bool completeByLength(const std::string& raw) {
  const size_t headEnd = raw.find("\r\n\r\n");
  if (headEnd == std::string::npos) return false;
  const std::string head = lower(raw.substr(0, headEnd));
  // The leading line break ties the match to the start of a header line; the 17 below is the
  // length of this search text.
  const size_t at = head.find("\r\ncontent-length:");
  if (at == std::string::npos) return false;
  const size_t length = std::strtoull(head.c_str() + at + 17, nullptr, 10);
  return raw.size() >= headEnd + 4 + length;
}

}  // namespace

// The name must be given in lower case. An absent header and an empty one both give an empty
// string.
std::string HttpReply::header(const std::string& name) const {
  const auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

// Works byte by byte, so UTF-8 text becomes one escape per byte; "a+b c" gives "a%2Bb%20c".
std::string formEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string formBody(const FormFields& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    if (!out.empty()) out += '&';
    out += formEncode(name) + '=' + formEncode(value);
  }
  return out;
}

HttpReply loopbackRequest(int port, const std::string& method, const std::string& target,
                          const std::string& body, const std::string& contentType,
                          std::chrono::milliseconds timeout) {
  HttpReply reply;
  const auto deadline = Clock::now() + timeout;
  Socket socket;
  if (socket.fd() < 0) {
    reply.error = "socket failed";
    return reply;
  }
  const int one = 1;
  ::setsockopt(socket.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (!connectLoopback(socket.fd(), port, deadline, reply.error)) return reply;

  std::string request = method + " " + target +
                        " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                        "\r\nConnection: close\r\n";
  if (!contentType.empty()) request += "Content-Type: " + contentType + "\r\n";
  // A POST with an empty body still announces length 0.
  if (method != "GET" || !body.empty()) {
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  }
  request += "\r\n" + body;
  if (!sendAll(socket.fd(), request, deadline, reply.error)) return reply;

  std::string raw;
  char buffer[16384];
  for (;;) {
    // Checked before waiting, so a server that keeps the connection open does not cost the full
    // timeout.
    if (completeByLength(raw)) break;
    if (!waitFor(socket.fd(), POLLIN, deadline)) {
      reply.error = "read: timed out";
      return reply;
    }
    const ssize_t n = ::recv(socket.fd(), buffer, sizeof buffer, 0);
    if (n > 0) {
      raw.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      // Without an announced length, the server's close marks the end of the answer.
      break;
    } else if (errno != EAGAIN && errno != EINTR) {
      reply.error = std::string("read: ") + std::strerror(errno);
      return reply;
    }
  }
  if (!parseAnswer(raw, reply)) {
    // Parsing can fail after headers and body were filled in, so these are dropped first.
    reply = HttpReply{};
    reply.error = raw.empty() ? "connection closed without an answer" : "unreadable answer";
  }
  return reply;
}

}  // namespace zv::integration
