// One running copy per user: each copy with the channel on listens on a Unix
// socket named after its process in a private per-user directory. Another
// copy asks there for a top-level window by class name, asks it to come to
// the front, or hands it data (WM_COPYDATA: a second start's file). Nothing
// else crosses: no message of any number can be posted into a copy from
// outside. Every connection checks the other side's user, and the directory
// admits only its owner.
//
// The serving side never waits: connections are taken as they come, their
// bytes read as far as they have arrived, and a request answered once it is
// whole. A connection that stays incomplete is dropped after a short
// deadline, and each look at the queue spends at most a few milliseconds on
// the other copies, so a slow or stuck peer can hold neither the screen nor
// the hand-over of a second start.
//
// The asking side asks every other copy at once and waits for the answers
// without blocking on any one of them. A copy whose socket takes the
// connection is running, whether it answers soon or not (stopped in its
// terminal, or busy past its looks at the queue), and its answer is waited
// for up to a generous limit; only a socket nobody listens on any more is a
// copy that died. While it waits, the asking side answers the other copies
// itself and keeps watching its own termination signals.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/system/private_folder.h"
#include "platform/window/window_internal.h"

namespace winsys {

namespace {

constexpr std::uint32_t kMagic = 0x4C4D5043;  // "LMPC"
constexpr std::uint32_t kOpFind = 1;
// 2 once posted a message; it is refused.
constexpr std::uint32_t kOpRaise = 3;
// WM_COPYDATA: wParam carries dwData, lParam the count of bytes that follow
// the names.
constexpr std::uint32_t kOpCopyData = 4;
constexpr std::uint32_t kMaxClassUnits = 256;
constexpr std::uint32_t kMaxTitleUnits = 1024;
// The longest path with room to spare.
constexpr std::int64_t kMaxDataBytes = 1 << 17;
// A copy that took the connection (or whose queue of connections is full) is
// running, and answers when its loop next looks for messages: its answer is
// waited for this long before it counts as not answering.
constexpr int kAnswerLimitMs = 25000;
// Sets a shorter limit in milliseconds (tests use it).
constexpr char kAnswerLimitVariable[] = "LUMENO_PEER_ANSWER_MS";
// A connection refused for a full queue is tried again this often.
constexpr int kConnectRetryMs = 20;
// The longest the asking side's wait goes without a look at its own socket.
constexpr int kWaitSliceMs = 50;
// A request arrives right after its connection: one still incomplete this
// long after it was taken is dropped.
constexpr int kRequestTimeoutMs = 1000;
// What one look at the queue spends on other copies: requests answered, and
// time (one request is always answered, the rest wait for the next look).
constexpr int kRequestsPerPoll = 8;
constexpr auto kPollBudget = std::chrono::milliseconds(4);
// Connections kept waiting for the rest of their request; past this the
// oldest gives way to the newest.
constexpr std::size_t kMaxPending = 32;

using Clock = std::chrono::steady_clock;

struct Request {
  std::uint32_t magic;
  std::uint32_t op;
  std::uint32_t message;
  std::uint32_t classUnits;
  std::uint32_t titleUnits;
  std::uint32_t hasTitle;
  std::uint64_t wParam;
  std::int64_t lParam;
};

struct Reply {
  std::uint32_t magic;
  std::uint32_t result;
};

// A connection of another copy whose request is not complete yet.
struct Pending {
  int fd = -1;
  std::vector<char> bytes;  // what has arrived of the request
  Clock::time_point deadline;
};

struct Channel {
  int fd = -1;
  std::string directory;
  std::string socketPath;
  std::vector<Pending> pending;  // oldest first
  bool serving = false;          // a request is being answered (no re-entry)
};

Channel& TheChannel() {
  static auto* channel = new Channel;
  return *channel;
}

bool SameUser(int fd) {
  ucred cred = {};
  socklen_t len = sizeof(cred);
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof(cred))
    return false;
  return cred.uid == ::geteuid();
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof(*addr));
  addr->sun_family = AF_UNIX;
  if (path.size() + 1 > sizeof(addr->sun_path)) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

Window* LocalTopLevel(const std::u16string& className, const std::u16string* title) {
  if (!g) return nullptr;
  for (Window* w : g->topLevels) {
    if (w->destroying) continue;
    if (!SameClassName(w->cls->name, className.c_str())) continue;
    if (title && *title != w->text) continue;
    return w;
  }
  return nullptr;
}

// The bytes that follow the names.
std::int64_t DataBytes(const Request& q) { return q.op == kOpCopyData ? q.lParam : 0; }

// The request's size once its fixed part is in: 0 while it is not, -1 when
// the fixed part is not a request of this channel.
long RequestSize(const std::vector<char>& bytes) {
  if (bytes.size() < sizeof(Request)) return 0;
  Request q;
  std::memcpy(&q, bytes.data(), sizeof(q));
  if (q.magic != kMagic || q.classUnits == 0 || q.classUnits > kMaxClassUnits ||
      q.titleUnits > kMaxTitleUnits || DataBytes(q) < 0 || DataBytes(q) > kMaxDataBytes)
    return -1;
  return static_cast<long>(sizeof(Request) + (q.classUnits + q.titleUnits) * 2u + DataBytes(q));
}

// Answers a whole request on its connection (which does not wait for the
// answer to be taken: it is a few bytes into an empty socket buffer).
void Answer(int fd, const std::vector<char>& bytes) {
  Request q;
  std::memcpy(&q, bytes.data(), sizeof(q));
  std::u16string cls(q.classUnits, u'\0'), title(q.titleUnits, u'\0');
  std::memcpy(cls.data(), bytes.data() + sizeof(q), cls.size() * 2);
  std::memcpy(title.data(), bytes.data() + sizeof(q) + cls.size() * 2, title.size() * 2);
  if (cls.find(u'\0') != std::u16string::npos) return;
  Window* w = LocalTopLevel(cls, q.hasTitle ? &title : nullptr);
  Reply r = {kMagic, 0};
  if (w) {
    switch (q.op) {
      case kOpFind:
        r.result = 1;
        break;
      case kOpCopyData: {
        // The window reads the bytes while it handles the message; its
        // answer goes back.
        std::vector<char> data(bytes.begin() + static_cast<std::ptrdiff_t>(
                                                   sizeof(q) + (cls.size() + title.size()) * 2),
                               bytes.end());
        COPYDATASTRUCT cds = {static_cast<ULONG_PTR>(q.wParam), static_cast<DWORD>(data.size()),
                              data.empty() ? nullptr : data.data()};
        r.result = Send(w, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)) != 0 ? 1 : 0;
        break;
      }
      case kOpRaise: {
        HWND h = w->handle;
        SetForegroundWindow(h);
        if (g && g->backend) g->backend->RaiseHostWindow();
        r.result = 1;
        break;
      }
      default:
        break;
    }
  }
  ::send(fd, &r, sizeof(r), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Takes the connections that wait to be accepted; each must be this user's.
void AcceptWaiting(Channel& c, Clock::time_point end) {
  for (;;) {
    const int fd = ::accept4(c.fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    if (!SameUser(fd)) {
      ::close(fd);
    } else {
      if (c.pending.size() >= kMaxPending) {
        ::close(c.pending.front().fd);
        c.pending.erase(c.pending.begin());
      }
      c.pending.push_back(
          Pending{fd, {}, Clock::now() + std::chrono::milliseconds(kRequestTimeoutMs)});
    }
    if (Clock::now() >= end) return;
  }
}

// Reads what has arrived of a pending request without waiting. Answers 1
// when it is whole, 0 when more is to come, -1 when the connection is done
// for (closed, broken or not speaking this channel).
int ReadArrived(Pending& p) {
  for (;;) {
    const long size = RequestSize(p.bytes);
    if (size < 0) return -1;
    const std::size_t want = size == 0 ? sizeof(Request) : static_cast<std::size_t>(size);
    if (p.bytes.size() >= want) return 1;
    const std::size_t have = p.bytes.size();
    p.bytes.resize(want);
    const ssize_t n = ::recv(p.fd, p.bytes.data() + have, want - have, MSG_DONTWAIT);
    p.bytes.resize(have + (n > 0 ? static_cast<std::size_t>(n) : 0));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    if (n <= 0) return -1;
  }
}

// One look at the other copies: take new connections, read what arrived,
// answer the requests that are whole, drop the ones past their deadline.
// Answers how many requests were answered.
int Serve() {
  Channel& c = TheChannel();
  if (c.fd < 0 || c.serving || !g) return 0;
  c.serving = true;
  const Clock::time_point start = Clock::now();
  const Clock::time_point end = start + kPollBudget;
  AcceptWaiting(c, end);
  int answered = 0;
  for (std::size_t i = 0; i < c.pending.size();) {
    if (answered > 0 && (answered >= kRequestsPerPoll || Clock::now() >= end)) break;
    Pending& p = c.pending[i];
    const int state = ReadArrived(p);
    if (state == 0) {
      ++i;
      continue;
    }
    Pending done = std::move(p);
    c.pending.erase(c.pending.begin() + static_cast<std::ptrdiff_t>(i));
    if (state > 0) {
      ++answered;
      // Answering may run window procedures; the list is not touched meanwhile.
      Answer(done.fd, done.bytes);
    }
    ::close(done.fd);
    if (!g) break;
  }
  const Clock::time_point now = Clock::now();
  for (std::size_t i = 0; i < c.pending.size();) {
    if (now >= c.pending[i].deadline) {
      ::close(c.pending[i].fd);
      c.pending.erase(c.pending.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  c.serving = false;
  return answered;
}

// Waits up to the time for a new connection or more bytes of a pending one;
// a termination signal ends the wait too.
bool WaitForTraffic(int timeoutMs) {
  Channel& c = TheChannel();
  if (c.fd < 0) return false;
  std::vector<pollfd> fds;
  fds.push_back({c.fd, POLLIN, 0});
  if (CloseSignalDescriptor() >= 0) fds.push_back({CloseSignalDescriptor(), POLLIN, 0});
  for (const Pending& p : c.pending) fds.push_back({p.fd, POLLIN, 0});
  // A pending connection's deadline ends the wait too, so it is dropped in time.
  const Clock::time_point now = Clock::now();
  for (const Pending& p : c.pending) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(p.deadline - now).count() + 1;
    if (left < timeoutMs) timeoutMs = static_cast<int>(left < 0 ? 0 : left);
  }
  for (;;) {
    const int r = ::poll(fds.data(), fds.size(), timeoutMs);
    if (r >= 0) return r > 0;
    if (errno != EINTR) return false;
  }
}

// A socket descriptor, closed with its holder.
class SocketHolder {
 public:
  SocketHolder() = default;
  explicit SocketHolder(int fd) : fd_(fd) {}
  ~SocketHolder() { Reset(); }
  SocketHolder(SocketHolder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  SocketHolder& operator=(SocketHolder&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  SocketHolder(const SocketHolder&) = delete;
  SocketHolder& operator=(const SocketHolder&) = delete;
  int Get() const { return fd_; }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// How a question to other copies ended.
enum class Outcome {
  kYes,          // a copy answered yes
  kNo,           // every copy asked answered no, or is gone
  kSilent,       // a running copy gave no answer within the limit
  kInterrupted,  // a termination signal came first
};

// One question to one copy, taken as far as it goes whenever its socket is
// ready, so that many copies are asked at once and a silent one holds up
// none of the others.
struct Question {
  std::string path;
  std::vector<char> request;
  SocketHolder socket;  // open once connected
  std::size_t sent = 0;
  Reply reply = {};
  std::size_t received = 0;
  bool done = false;
  bool yes = false;
};

int AnswerLimitMs() {
  const char* text = std::getenv(kAnswerLimitVariable);
  if (text == nullptr || text[0] == 0) return kAnswerLimitMs;
  char* end = nullptr;
  const long ms = std::strtol(text, &end, 10);
  if (*end != 0 || ms < 1 || ms > kAnswerLimitMs) return kAnswerLimitMs;
  return static_cast<int>(ms);
}

// The request's bytes; empty when the names do not fit the channel.
std::vector<char> RequestBytes(std::uint32_t op, const std::u16string& cls,
                               const std::u16string* title, UINT message, WPARAM wParam,
                               LPARAM lParam, const void* data) {
  if (cls.empty() || cls.size() > kMaxClassUnits || (title && title->size() > kMaxTitleUnits))
    return {};
  Request q = {};
  q.magic = kMagic;
  q.op = op;
  q.message = message;
  q.classUnits = static_cast<std::uint32_t>(cls.size());
  q.titleUnits = title ? static_cast<std::uint32_t>(title->size()) : 0;
  q.hasTitle = title ? 1 : 0;
  q.wParam = static_cast<std::uint64_t>(wParam);
  q.lParam = static_cast<std::int64_t>(lParam);
  std::vector<char> bytes(sizeof(q));
  std::memcpy(bytes.data(), &q, sizeof(q));
  auto append = [&bytes](const void* from, std::size_t size) {
    const auto* p = static_cast<const char*>(from);
    bytes.insert(bytes.end(), p, p + size);
  };
  append(cls.data(), cls.size() * 2);
  if (title) append(title->data(), title->size() * 2);
  if (DataBytes(q) > 0) append(data, static_cast<std::size_t>(DataBytes(q)));
  return bytes;
}

// Takes the question as far as it goes without waiting: connects (a socket
// nobody listens on is left by a copy that died, and is removed), sends the
// request and reads the answer.
void Advance(Question& q) {
  if (q.done) return;
  if (q.socket.Get() < 0) {
    sockaddr_un addr;
    SocketHolder s(FillAddress(q.path, &addr)
                       ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)
                       : -1);
    if (s.Get() < 0) {
      q.done = true;
      return;
    }
    if (::connect(s.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
      // A full queue: the copy runs but takes no connections now.
      if (errno == EAGAIN || errno == EINTR) return;
      if (errno == ECONNREFUSED) ::unlink(q.path.c_str());
      q.done = true;
      return;
    }
    if (!SameUser(s.Get())) {
      q.done = true;
      return;
    }
    q.socket = std::move(s);
  }
  const int fd = q.socket.Get();
  while (q.sent < q.request.size()) {
    const ssize_t n =
        ::send(fd, q.request.data() + q.sent, q.request.size() - q.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      q.done = true;
      return;
    }
    q.sent += static_cast<std::size_t>(n);
  }
  while (q.received < sizeof(q.reply)) {
    const ssize_t n = ::recv(fd, reinterpret_cast<char*>(&q.reply) + q.received,
                             sizeof(q.reply) - q.received, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // Closed without an answer: the copy refused the request or ended.
    if (n <= 0) {
      q.done = true;
      return;
    }
    q.received += static_cast<std::size_t>(n);
  }
  q.done = true;
  q.yes = q.reply.magic == kMagic && q.reply.result == 1;
  q.socket.Reset();
}

// Waits for the answers until one is yes, all are in, the limit has passed
// or a termination signal came. Meanwhile this copy answers the others, so
// that two starts asking each other wait for neither. `which` is the copy
// that answered yes.
Outcome Await(std::vector<Question>& questions, std::size_t* which) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(AnswerLimitMs());
  for (;;) {
    bool open = false;
    for (std::size_t i = 0; i < questions.size(); ++i) {
      Advance(questions[i]);
      if (questions[i].yes) {
        *which = i;
        return Outcome::kYes;
      }
      open = open || !questions[i].done;
    }
    if (!open) return Outcome::kNo;
    if (CloseSignalPending()) return Outcome::kInterrupted;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return Outcome::kSilent;
    Serve();
    if (!g) return Outcome::kNo;
    int timeoutMs = static_cast<int>(std::min<long long>(left, kWaitSliceMs));
    std::vector<pollfd> fds;
    for (const Question& q : questions) {
      if (q.done) continue;
      if (q.socket.Get() < 0)
        timeoutMs = std::min(timeoutMs, kConnectRetryMs);
      else
        fds.push_back({q.socket.Get(),
                       static_cast<short>(q.sent < q.request.size() ? POLLOUT : POLLIN), 0});
    }
    if (CloseSignalDescriptor() >= 0) fds.push_back({CloseSignalDescriptor(), POLLIN, 0});
    const Channel& c = TheChannel();
    if (c.fd >= 0) fds.push_back({c.fd, POLLIN, 0});
    for (const Pending& p : c.pending) fds.push_back({p.fd, POLLIN, 0});
    ::poll(fds.data(), fds.size(), timeoutMs);
  }
}

// What a failed question leaves for GetLastError: ERROR_TIMEOUT for a copy
// that did not answer, ERROR_CANCELLED for a wait a termination signal ended.
void SetAskError(Outcome outcome, DWORD otherwise) {
  SetLastError(outcome == Outcome::kSilent        ? ERROR_TIMEOUT
               : outcome == Outcome::kInterrupted ? ERROR_CANCELLED
                                                  : otherwise);
}

// Asks one copy; kYes when it answered 1.
Outcome Ask(const std::string& path, std::uint32_t op, const std::u16string& cls,
            const std::u16string* title, UINT message, WPARAM wParam, LPARAM lParam,
            const void* data = nullptr) {
  std::vector<Question> questions(1);
  questions[0].path = path;
  questions[0].request = RequestBytes(op, cls, title, message, wParam, lParam, data);
  if (questions[0].request.empty()) return Outcome::kNo;
  std::size_t which = 0;
  return Await(questions, &which);
}

// The sockets of the other copies, in a fixed order.
std::vector<std::string> PeerSockets() {
  Channel& c = TheChannel();
  std::vector<std::string> out;
  DIR* d = ::opendir(c.directory.c_str());
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name.size() < 6 || name.compare(name.size() - 5, 5, ".sock") != 0) continue;
    std::string path = c.directory + "/" + name;
    if (path != c.socketPath) out.push_back(path);
  }
  ::closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

std::u16string CopyText(LPCWSTR text) {
  std::u16string s;
  if (text)
    for (; *text; ++text) s.push_back(*text);
  return s;
}

const PeerWindow* PeerOf(HWND hwnd) {
  if (!g) return nullptr;
  auto it = g->peers.find(reinterpret_cast<std::uintptr_t>(hwnd));
  return it == g->peers.end() ? nullptr : &it->second;
}

}  // namespace

void PollPeers() { Serve(); }

bool IsPeerHandle(HWND hwnd) { return hwnd && PeerOf(hwnd) != nullptr; }

HWND FindPeerWindow(LPCWSTR className, LPCWSTR windowName) {
  if (!g || TheChannel().fd < 0) return nullptr;
  const std::u16string cls = CopyText(className);
  const std::u16string title = CopyText(windowName);
  const std::vector<char> request =
      RequestBytes(kOpFind, cls, windowName ? &title : nullptr, 0, 0, 0, nullptr);
  if (request.empty()) return nullptr;
  std::vector<Question> questions;
  for (const std::string& path : PeerSockets()) {
    questions.emplace_back();
    questions.back().path = path;
    questions.back().request = request;
  }
  if (questions.empty()) return nullptr;
  std::size_t which = 0;
  const Outcome outcome = Await(questions, &which);
  if (!g) return nullptr;
  if (outcome != Outcome::kYes) {
    if (outcome != Outcome::kNo) SetAskError(outcome, ERROR_SUCCESS);
    return nullptr;
  }
  const std::string& path = questions[which].path;
  for (const auto& [h, peer] : g->peers)
    if (peer.socketPath == path && peer.className == cls) return reinterpret_cast<HWND>(h);
  HWND h = NewHandle();
  g->peers[reinterpret_cast<std::uintptr_t>(h)] = PeerWindow{path, cls};
  return h;
}

LRESULT SendToPeer(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
  const PeerWindow* peer = PeerOf(hwnd);
  if (!peer) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  if (message != WM_COPYDATA || cds == nullptr || cds->cbData > kMaxDataBytes ||
      (cds->cbData > 0 && cds->lpData == nullptr)) {
    SetLastError(message != WM_COPYDATA ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
    return 0;
  }
  PeerWindow copy = *peer;
  const Outcome outcome =
      Ask(copy.socketPath, kOpCopyData, copy.className, nullptr, WM_COPYDATA,
          static_cast<WPARAM>(cds->dwData), static_cast<LPARAM>(cds->cbData), cds->lpData);
  if (outcome != Outcome::kYes) {
    SetAskError(outcome, ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return TRUE;
}

BOOL RaisePeer(HWND hwnd) {
  const PeerWindow* peer = PeerOf(hwnd);
  if (!peer) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  PeerWindow copy = *peer;
  const Outcome outcome = Ask(copy.socketPath, kOpRaise, copy.className, nullptr, 0, 0, 0);
  if (outcome != Outcome::kYes) {
    SetAskError(outcome, ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return TRUE;
}

std::string PeerDirectory() {
  return TheChannel().fd >= 0 ? TheChannel().directory : std::string();
}

}  // namespace winsys

namespace winhost {

std::string DefaultPeerDirectory() {
  if (const char* dir = std::getenv("LUMENO_PEER_DIR"); dir && dir[0]) return dir;
  // Every copy of the user's must come to the same name: the desktop's
  // runtime folder, else the temporary one, else /tmp.
  const std::string runtime = platform_system::RuntimeFolder();
  if (!runtime.empty()) return runtime + "/lumeno";
  const std::string uid = std::to_string(::geteuid());
  std::string base = platform_system::AbsoluteFromEnvironment("TMPDIR");
  if (base.empty() || base == "/") base = "/tmp";
  const std::string usual = base + "/lumeno-" + uid;
  if (platform_system::UsePrivateFolder(usual)) return usual;
  // Another user took the name: the user's own cache folder, which nobody
  // else can take, one per host (a home shared between hosts holds sockets
  // only the host that made them can reach).
  std::string home = platform_system::AbsoluteFromEnvironment("XDG_CACHE_HOME");
  if (home.empty()) {
    home = platform_system::AbsoluteFromEnvironment("HOME");
    if (!home.empty()) home += "/.cache";
  }
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0 || host[0] == 0) std::strcpy(host, "host");
  if (!home.empty()) {
    ::mkdir(home.c_str(), 0700);
    const std::string folder = home + "/lumeno-peers";
    if (platform_system::UsePrivateFolder(folder)) return folder + "/" + host;
  }
  return usual;
}

bool EnablePeerChannel(const std::string& directory) {
  if (!winsys::g) return false;
  DisablePeerChannel();
  winsys::Channel& c = winsys::TheChannel();
  std::string dir = directory.empty() ? DefaultPeerDirectory() : directory;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (!platform_system::UsePrivateFolder(dir)) return false;
  std::string path = dir + "/" + std::to_string(::getpid()) + ".sock";
  sockaddr_un addr;
  if (!winsys::FillAddress(path, &addr)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // A socket of this process number is left from a copy that died.
  ::unlink(path.c_str());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(fd, 16) != 0) {
    ::close(fd);
    return false;
  }
  c.fd = fd;
  c.directory = dir;
  c.socketPath = path;
  return true;
}

void DisablePeerChannel() {
  winsys::Channel& c = winsys::TheChannel();
  if (c.fd < 0) return;
  for (const winsys::Pending& p : c.pending) ::close(p.fd);
  ::close(c.fd);
  ::unlink(c.socketPath.c_str());
  c = winsys::Channel{};
}

bool PeerChannelEnabled() { return winsys::TheChannel().fd >= 0; }

std::size_t PendingPeerRequests() { return winsys::TheChannel().pending.size(); }

bool WaitForPeerRequest(int timeoutMs) {
  using winsys::Clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs < 1 ? 1 : timeoutMs);
  for (;;) {
    if (winsys::Serve() > 0) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0 || !winsys::g || winsys::CloseSignalPending()) return false;
    winsys::WaitForTraffic(static_cast<int>(left));
  }
}

}  // namespace winhost
