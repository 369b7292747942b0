// One running copy per user: two processes of a helper program meet through
// the peer channel in a private directory; the channel's directory rules in
// this process.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win_host.h"
#include "platform/win_sync.h"
#include "tests/platform/window_test_harness.h"
#include "tests/support/test_support.h"

namespace wintest {
namespace {

namespace fs = std::filesystem;

std::string Peer() { return PLATFORM_PEER_PATH; }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::size_t SocketCount(const std::string& dir) {
  std::size_t n = 0;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".sock") ++n;
  return n;
}

TEST(PeerChannelTest, SecondCopyFindsRaisesAndHandsDataToTheFirst) {
  const std::string scratch = testsupport::ScratchDir("peer_channel_two");
  const std::string dir = scratch + "/peers";
  const std::string serverOut = scratch + "/server.txt";
  // The first copy serves in the background; the second finds it (trying
  // until the first listens) and talks to it; then the first's output.
  const std::string cmd = testsupport::ShellQuote(Peer()) + " serve " +
                          testsupport::ShellQuote(dir) + " LumenoPeerMain > " +
                          testsupport::ShellQuote(serverOut) + " 2>&1 & server=$!; " +
                          testsupport::ShellQuote(Peer()) + " find " +
                          testsupport::ShellQuote(dir) +
                          " LumenoPeerMain; found=$?; wait $server; echo \"SERVER $?\"; "
                          "echo \"FIND $found\"";
  std::string out;
  ASSERT_EQ(testsupport::RunCommand(cmd, &out), 0);
  EXPECT_EQ(Lines(out),
            (std::vector<std::string>{
                "MISSING none", "FOUND 1", "SAME 1", "TITLED 1 0", "ISWINDOW 1", "RAISE 1",
                // ERROR_ACCESS_DENIED: no message is posted or sent
                // into another copy, whatever its number
                "POST 0 5", "POST 0 5", "SEND 0 5", "COPY 1", "COPYEMPTY 1", "COPYLARGE 1",
                "REFUSED 0",  // the window did not take it
                "QUIT 1", "SERVER 0", "FIND 0"}));
  std::string served;
  ASSERT_TRUE(testsupport::ReadFileBytes(serverOut, &served));
  // The bytes arrive as they were sent, in order, and only to the window of
  // that class; the raise activated it and reached the host window. Nothing
  // else reached any window.
  EXPECT_EQ(Lines(served),
            (std::vector<std::string>{"READY", "DATA 7 9 [two words]", "DATA 7 0 []",
                                      "DATA 7 100000 [<...>]", "ACTIVE main", "RAISES 1"}));
  // Both copies took their sockets away; the directory is private.
  EXPECT_EQ(SocketCount(dir), 0u);
  EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
}

// A helper run in the background: its process id (the program's own, so
// that a signal reaches it), its output and, once it ended, its exit status
// as the shell tells it (128 + the signal for one killed by a signal). It is
// stopped when the object goes, however the test ends.
struct Background {
  std::string out;
  int pid = 0;
  testsupport::BackgroundCommand shell;

  Background(const std::string& scratch, const std::string& name, const std::string& args)
      : out(scratch + "/" + name + ".out"),
        shell("( " + testsupport::ShellQuote(Peer()) + " " + args + " >" +
              testsupport::ShellQuote(out) + " 2>&1 & echo $! >" +
              testsupport::ShellQuote(out + ".pid") + "; wait $!; echo $? >" +
              testsupport::ShellQuote(out + ".status") + " ) >/dev/null 2>&1") {
    const std::string pidFile = out + ".pid";
    std::string text;
    for (int i = 0; i < 600 && pid <= 0; ++i) {
      if (testsupport::ReadFileBytes(pidFile, &text) && !text.empty() && text.back() == '\n')
        pid = std::atoi(text.c_str());
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  std::string Output() const {
    std::string text;
    testsupport::ReadFileBytes(out, &text);
    return text;
  }
  // Waits (bounded) until the output holds the text.
  bool WaitFor(const std::string& text) const {
    for (int i = 0; i < 3000; ++i) {
      if (Output().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // The exit status once it ended; -1 when it did not within a minute.
  int Status() const {
    std::string text;
    for (int i = 0; i < 3000; ++i) {
      if (testsupport::ReadFileBytes(out + ".status", &text) && !text.empty() &&
          text.back() == '\n')
        return std::atoi(text.c_str());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  // Sends the signals from one shell, one right after the other.
  void Signal(const std::vector<const char*>& names) const {
    std::string kills;
    for (const char* name : names)
      kills += "kill -" + std::string(name) + " " + std::to_string(pid) + "; ";
    testsupport::RunCommand("timeout -k 5 20 sh -c " + testsupport::ShellQuote(kills), nullptr);
  }
};

// A termination signal is a close request that the loop running takes, be
// it the program's, a message box's or long work's pump: the window's close
// runs and the program ends the ordinary way. Signals that come together
// (kill of a process and of its group, a hangup from the kernel and from the
// shell) are one close request.
TEST(PeerChannelTest, SignalsCloseTheProgramFromEveryLoop) {
  const std::string scratch = testsupport::ScratchDir("peer_channel_signals");
  struct Case {
    const char* name;  // of the run's files
    const char* loop;
    std::vector<const char*> signals;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"main", "main", {"TERM"}, {"READY", "CLOSE in main", "ENDED 1"}},
      {"box", "box", {"INT"}, {"READY", "CLOSE in box", "BOX 1", "ENDED 1"}},
      {"pump", "pump", {"HUP"}, {"READY", "CLOSE in pump", "PUMPED 1", "ENDED 1"}},
      {"hup2", "main", {"HUP", "HUP"}, {"READY", "CLOSE in main", "ENDED 1"}},
      {"termint", "main", {"TERM", "INT"}, {"READY", "CLOSE in main", "ENDED 1"}},
      {"term2box", "box", {"TERM", "TERM"}, {"READY", "CLOSE in box", "BOX 1", "ENDED 1"}},
      {"all", "pump", {"TERM", "INT", "HUP"}, {"READY", "CLOSE in pump", "PUMPED 1", "ENDED 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Background run(scratch, c.name,
                         "close " + testsupport::ShellQuote(scratch + "/" + c.name) + " " + c.loop);
    ASSERT_GT(run.pid, 0);
    ASSERT_TRUE(run.WaitFor("READY\n")) << run.Output();
    run.Signal(c.signals);
    EXPECT_EQ(run.Status(), 0) << run.Output();
    EXPECT_EQ(Lines(run.Output()), c.lines);
  }
}

// The user asks again clearly later while the close runs (here it waits for
// an answer): the program ends at once, as the signal ends a program that
// does not catch it. The first request came twice, as timeout sends it: that
// alone neither closed twice nor ended the program.
TEST(PeerChannelTest, SecondSignalDuringTheCloseEndsAtOnce) {
  const std::string scratch = testsupport::ScratchDir("peer_channel_second_signal");
  const Background run(scratch, "slow",
                       "close " + testsupport::ShellQuote(scratch + "/peers") + " slow");
  ASSERT_GT(run.pid, 0);
  ASSERT_TRUE(run.WaitFor("READY\n")) << run.Output();
  run.Signal({"TERM", "TERM"});
  ASSERT_TRUE(run.WaitFor("CLOSE in slow\n")) << run.Output();
  // Past the moment in which a repeated signal is the same request.
  std::this_thread::sleep_for(std::chrono::milliseconds(winhost::kSameCloseRequestMs + 1000));
  run.Signal({"INT"});
  EXPECT_EQ(run.Status(), 128 + SIGINT) << run.Output();
  EXPECT_EQ(Lines(run.Output()), (std::vector<std::string>{"READY", "CLOSE in slow"}));
}

// One copy at a time holds a named mutex: the holder's own waits count, the
// others wait (answering the copies meanwhile) until it lets go or ends,
// however it ends.
TEST(PeerChannelTest, NamedMutexIsOneCopysAtATime) {
  winhost::HeadlessBackend host;
  ASSERT_TRUE(winhost::Start(&host));
  // Without the channel: this process's alone.
  HANDLE local = CreateMutexW(nullptr, FALSE, u"TestLock");
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(WaitForSingleObject(local, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(local, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(local));
  EXPECT_TRUE(ReleaseMutex(local));
  SetLastError(0);
  EXPECT_FALSE(ReleaseMutex(local));
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  EXPECT_TRUE(CloseHandle(local));
  for (const char16_t* bad : {u"", u"a/b", u"..", static_cast<const char16_t*>(nullptr)})
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, bad), nullptr);
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);

  const std::string scratch = testsupport::ScratchDir("peer_channel_mutex");
  const std::string dir = scratch + "/peers";
  ASSERT_TRUE(winhost::EnablePeerChannel(dir));
  {
    const Background holder(scratch, "hold",
                            "hold " + testsupport::ShellQuote(dir) + " TestLock 1500");
    ASSERT_TRUE(holder.WaitFor("HELD\n")) << holder.Output();
    SetLastError(0);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"TestLock");
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(WaitForSingleObject(mutex, 50), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(mutex, 30000), WAIT_OBJECT_0);
    EXPECT_NE(holder.Output().find("LET GO"), std::string::npos) << holder.Output();
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(CloseHandle(mutex));
    EXPECT_EQ(holder.Status(), 0);
  }
  {
    const Background holder(scratch, "killed",
                            "hold " + testsupport::ShellQuote(dir) + " TestLock 60000");
    ASSERT_TRUE(holder.WaitFor("HELD\n")) << holder.Output();
    // Asked to be taken at once while held: answered, not owned.
    SetLastError(0);
    HANDLE mutex = CreateMutexW(nullptr, TRUE, u"TestLock");
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(ReleaseMutex(mutex));
    holder.Signal({"KILL"});
    EXPECT_EQ(WaitForSingleObject(mutex, 30000), WAIT_OBJECT_0);
    EXPECT_EQ(holder.Output().find("LET GO"), std::string::npos);
    EXPECT_TRUE(CloseHandle(mutex));
    EXPECT_EQ(holder.Status(), 128 + SIGKILL);
  }
  winhost::Stop();
}

TEST(PeerChannelTest, SocketOfACopyThatDiedIsRemoved) {
  const std::string dir = testsupport::ScratchDir("peer_channel_stale") + "/peers";
  ASSERT_EQ(testsupport::RunCommand(testsupport::ShellQuote(Peer()) + " stale " +
                                        testsupport::ShellQuote(dir),
                                    nullptr),
            0);
  ASSERT_EQ(SocketCount(dir), 1u);
  winhost::HeadlessBackend host;
  ASSERT_TRUE(winhost::Start(&host));
  ASSERT_TRUE(winhost::EnablePeerChannel(dir));
  EXPECT_EQ(SocketCount(dir), 2u);
  EXPECT_EQ(FindWindowW(u"LumenoPeerMain", nullptr), nullptr);
  EXPECT_EQ(SocketCount(dir), 1u) << "only this copy's own";
  winhost::Stop();
  EXPECT_EQ(SocketCount(dir), 0u);
  EXPECT_FALSE(winhost::PeerChannelEnabled());
}

// A copy of the test's own: a listener at DIR/1.sock that takes no
// connection until its thread does, its queue full or not. The thread, when
// there is one, waits, takes the connections that filled the queue, then
// answers the next one's request with yes.
class FakeCopy {
 public:
  FakeCopy(const std::string& dir, bool fullQueue) : path_(dir + "/1.sock") {
    fs::create_directory(dir);
    fs::permissions(dir, fs::perms::owner_all);
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path_.c_str(), path_.size() + 1);
    listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        ::listen(listener_, 0) != 0)
      return;
    ready_ = true;
    for (int i = 0; fullQueue && i < 64; ++i) {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
      if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        full_ = true;
        break;
      }
      fillers_.push_back(fd);
    }
  }
  ~FakeCopy() {
    if (answering_.joinable()) answering_.join();
    for (int fd : fillers_) ::close(fd);
    ::close(listener_);
  }
  FakeCopy(const FakeCopy&) = delete;
  FakeCopy& operator=(const FakeCopy&) = delete;

  bool Ready(bool fullQueue) const { return ready_ && full_ == fullQueue; }
  const std::string& Path() const { return path_; }
  void AnswerAfter(int ms) {
    answering_ = std::thread([this, ms] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      for (std::size_t i = 0; i <= fillers_.size(); ++i) {
        pollfd p = {listener_, POLLIN, 0};
        if (::poll(&p, 1, 30000) <= 0) return;
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0) return;
        if (i < fillers_.size() || !AnswerYes(fd)) ::close(fd);
      }
    });
  }

 private:
  // Reads a whole request and answers 1.
  static bool AnswerYes(int fd) {
    timeval limit = {30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    std::uint32_t head[10] = {};
    if (::recv(fd, head, sizeof(head), MSG_WAITALL) != ssize_t(sizeof(head))) return false;
    std::vector<char> names(head[3] * 2u);
    if (::recv(fd, names.data(), names.size(), MSG_WAITALL) != ssize_t(names.size())) return false;
    const std::uint32_t reply[2] = {0x4C4D5043, 1};
    ::send(fd, reply, sizeof(reply), MSG_NOSIGNAL);
    ::close(fd);
    return true;
  }

  std::string path_;
  int listener_ = -1;
  bool ready_ = false;
  bool full_ = false;
  std::vector<int> fillers_;
  std::thread answering_;
};

// A copy whose socket takes the connection, or whose queue of connections is
// full, is running: it is waited for past the moment a busy copy used to be
// passed over (3 s), and found when it answers then. One that stays silent
// until the limit (shortened here) is told apart from one that is not there:
// null with ERROR_TIMEOUT, and its socket stays.
TEST(PeerChannelTest, LiveCopyThatDoesNotAnswerIsWaitedFor) {
  struct Case {
    const char* label;
    bool fullQueue;
    int answerAfterMs;  // -1 never
    const char* limitMs;
    bool found;
    DWORD error;
  };
  const Case cases[] = {
      {"its queue full, never taken", true, -1, "1500", false, ERROR_TIMEOUT},
      {"taken, never answered", false, -1, "1500", false, ERROR_TIMEOUT},
      {"taken, answered after 3.5 s", false, 3500, "", true, ERROR_SUCCESS},
      {"its queue full for 3.5 s, then answered", true, 3500, "", true, ERROR_SUCCESS},
  };
  const std::string scratch = testsupport::ScratchDir("peer_channel_silent");
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string dir = scratch + "/" + std::to_string(++round);
    FakeCopy copy(dir, c.fullQueue);
    ASSERT_TRUE(copy.Ready(c.fullQueue));
    testsupport::EnvScope limit("LUMENO_PEER_ANSWER_MS", c.limitMs);
    winhost::HeadlessBackend host;
    ASSERT_TRUE(winhost::Start(&host));
    ASSERT_TRUE(winhost::EnablePeerChannel(dir));
    if (c.answerAfterMs >= 0) copy.AnswerAfter(c.answerAfterMs);
    SetLastError(ERROR_SUCCESS);
    const HWND h = FindWindowW(u"LumenoPeerMain", nullptr);
    EXPECT_EQ(h != nullptr, c.found);
    EXPECT_EQ(GetLastError(), c.error);
    if (h != nullptr) {
      EXPECT_TRUE(IsWindow(h));
    }
    EXPECT_TRUE(fs::exists(copy.Path())) << "a live copy keeps its socket";
    winhost::Stop();
  }
}

// A real copy stopped in its terminal: a look for its window waits for it,
// says ERROR_TIMEOUT once the limit (shortened) has passed, and finds it
// when the copy is continued within the limit, past the old 3 s; the data
// then reach it as usual.
TEST(PeerChannelTest, StoppedCopyIsWaitedForAndFoundOnceContinued) {
  const std::string scratch = testsupport::ScratchDir("peer_channel_stopped");
  const std::string dir = scratch + "/peers";
  fs::create_directory(dir);
  fs::permissions(dir, fs::perms::owner_all);
  const Background server(scratch, "server",
                          "serve " + testsupport::ShellQuote(dir) + " LumenoPeerMain");
  ASSERT_GT(server.pid, 0);
  ASSERT_TRUE(server.WaitFor("READY\n")) << server.Output();
  winhost::HeadlessBackend host;
  ASSERT_TRUE(winhost::Start(&host));
  ASSERT_TRUE(winhost::EnablePeerChannel(dir));
  {
    testsupport::StoppedProcess stopped(server.pid);
    testsupport::EnvScope limit("LUMENO_PEER_ANSWER_MS", "1500");
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(FindWindowW(u"LumenoPeerMain", nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    EXPECT_EQ(SocketCount(dir), 2u) << "the stopped copy keeps its socket";
    stopped.Continue();
  }
  HWND h = nullptr;
  {
    testsupport::StoppedProcess stopped(server.pid);
    std::thread later([&stopped] {
      std::this_thread::sleep_for(std::chrono::milliseconds(3500));
      stopped.Continue();
    });
    h = FindWindowW(u"LumenoPeerMain", nullptr);
    later.join();
  }
  ASSERT_NE(h, nullptr);
  COPYDATASTRUCT data = {9, 0, nullptr};  // the server's mark for the end
  EXPECT_EQ(SendMessageW(h, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), TRUE);
  winhost::Stop();
  EXPECT_EQ(server.Status(), 0) << server.Output();
  EXPECT_EQ(Lines(server.Output()),
            (std::vector<std::string>{"READY", "ACTIVE other", "RAISES 0"}));
}

// Looking for a window waits for silent copies but not for its own end: a
// termination signal ends the wait (ERROR_CANCELLED, well before the 25 s
// limit would give ERROR_TIMEOUT). Two copies that look at once, neither
// with the window, answer each other while they wait, so neither waits for
// the other.
TEST(PeerChannelTest, WaitEndsOnASignalAndAnswersTheOtherCopies) {
  const std::string scratch = testsupport::ScratchDir("peer_channel_wait");
  {
    const std::string dir = scratch + "/silent";
    FakeCopy copy(dir, false);
    ASSERT_TRUE(copy.Ready(false));
    const Background asking(scratch, "signalled",
                            "ask " + testsupport::ShellQuote(dir) + " LumenoPeerMain 2");
    ASSERT_GT(asking.pid, 0);
    ASSERT_TRUE(asking.WaitFor("ASKING\n")) << asking.Output();
    ::kill(asking.pid, SIGTERM);
    EXPECT_EQ(asking.Status(), 0) << asking.Output();
    EXPECT_EQ(asking.Output(), "ASKING\nASKED 0 1223\n");
  }
  {
    const std::string dir = scratch + "/both";
    fs::create_directory(dir);
    fs::permissions(dir, fs::perms::owner_all);
    const std::string args = "ask " + testsupport::ShellQuote(dir) + " LumenoPeerMain 2";
    const Background first(scratch, "first", args);
    const Background second(scratch, "second", args);
    for (const Background* run : {&first, &second}) {
      EXPECT_EQ(run->Status(), 0) << run->Output();
      EXPECT_EQ(run->Output(), "ASKING\nASKED 0 0\n");
    }
  }
}

using PeerChannel = WindowTest;

TEST_F(PeerChannel, DirectoryMustBePrivate) {
  const std::string scratch = testsupport::ScratchDir("peer_channel_dirs");
  // Made 0700 when missing; its parent must exist.
  EXPECT_TRUE(winhost::EnablePeerChannel(scratch + "/fresh/"));
  EXPECT_TRUE(winhost::PeerChannelEnabled());
  EXPECT_EQ(fs::status(scratch + "/fresh").permissions() & fs::perms::all, fs::perms::owner_all);
  winhost::DisablePeerChannel();
  EXPECT_FALSE(winhost::PeerChannelEnabled());
  EXPECT_FALSE(winhost::EnablePeerChannel(scratch + "/no/such/parent"));

  // Others may enter: refused, and nothing listens.
  const std::string open = scratch + "/open";
  fs::create_directory(open);
  fs::permissions(open, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  EXPECT_FALSE(winhost::EnablePeerChannel(open));
  EXPECT_FALSE(winhost::PeerChannelEnabled());
  EXPECT_EQ(SocketCount(open), 0u);

  // A symbolic link to a private directory is not taken either.
  fs::create_directory_symlink(scratch + "/fresh", scratch + "/link");
  EXPECT_FALSE(winhost::EnablePeerChannel(scratch + "/link"));

  // A path too long for a socket address.
  EXPECT_FALSE(winhost::EnablePeerChannel(scratch + "/" + std::string(120, 'x')));

  // Off: FindWindowW looks only here, and a stand-in never exists.
  EXPECT_EQ(FindWindowW(u"LumenoPeerMain", nullptr), nullptr);
}

// The request as it travels (the channel's own layout): a fixed part, then
// the class name's units.
struct WireRequest {
  std::uint32_t magic = 0x4C4D5043;
  std::uint32_t op = 1;  // find
  std::uint32_t message = 0;
  std::uint32_t classUnits = 0;
  std::uint32_t titleUnits = 0;
  std::uint32_t hasTitle = 0;
  std::uint64_t wParam = 0;
  std::int64_t lParam = 0;
};

std::string RequestBytes(std::uint32_t op, const std::u16string& cls, UINT message = 0,
                         WPARAM wParam = 0, LPARAM lParam = 0) {
  WireRequest q;
  q.op = op;
  q.message = message;
  q.classUnits = static_cast<std::uint32_t>(cls.size());
  q.wParam = wParam;
  q.lParam = lParam;
  std::string bytes(reinterpret_cast<const char*>(&q), sizeof(q));
  bytes.append(reinterpret_cast<const char*>(cls.data()), cls.size() * 2);
  return bytes;
}

// A client connection of the test's own: a blocking socket to the copy.
int ConnectClient(const std::string& path) {
  sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool Send(int fd, const std::string& bytes) {
  return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
}

// 1 the connection is closed, 0 it is open with nothing to read, 2 a reply.
int Peek(int fd, std::uint32_t* result = nullptr) {
  std::uint32_t reply[2] = {0, 0};
  const ssize_t n = ::recv(fd, reply, sizeof(reply), MSG_DONTWAIT);
  if (n == 0) return 1;
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : 1;
  if (result != nullptr) *result = reply[1];
  return n == ssize_t(sizeof(reply)) && reply[0] == 0x4C4D5043 ? 2 : 3;
}

// Other copies are served without the loop waiting for them: requests that
// are not whole are kept and finished when the rest comes, the loop never
// waits for a slow one, a connection that stays incomplete is dropped after
// a short deadline, and a whole request is answered while sixteen slow ones
// hang on.
TEST_F(PeerChannel, SlowPeersNeverHoldTheLoop) {
  const std::string dir = testsupport::ScratchDir("peer_channel_slow") + "/peers";
  ASSERT_TRUE(winhost::EnablePeerChannel(dir));
  HWND main = Top(0, 26, 240, 294);
  ASSERT_NE(main, nullptr);
  std::string socketPath;
  for (const auto& e : fs::directory_iterator(dir)) socketPath = e.path().string();
  ASSERT_FALSE(socketPath.empty());
  const std::string find = RequestBytes(1, kPlainClass);

  // Sixteen clients that sent only part of a request.
  std::vector<int> slow;
  for (int i = 0; i < 16; ++i) {
    slow.push_back(ConnectClient(socketPath));
    ASSERT_GE(slow.back(), 0);
    ASSERT_TRUE(Send(slow.back(), find.substr(0, 1 + i)));
  }
  // One look reads what arrived and keeps every one of them, unanswered:
  // reading is never a wait (a wait would be a second each, and ctest's
  // time limit catches that).
  Pump();
  EXPECT_EQ(winhost::PendingPeerRequests(), slow.size());
  for (int fd : slow) EXPECT_EQ(Peek(fd), 0) << "kept, unanswered";

  // A whole request is answered at the next look, slow ones or not.
  const int whole = ConnectClient(socketPath);
  ASSERT_TRUE(Send(whole, find));
  Pump();
  std::uint32_t result = 0;
  EXPECT_EQ(Peek(whole, &result), 2);
  EXPECT_EQ(result, 1u) << "the window was found";
  ::close(whole);

  // A slow one that finishes its request later is answered then; so is one
  // that hands data over in pieces, and the window gets the bytes whole.
  ASSERT_TRUE(Send(slow[0], find.substr(1)));
  Pump();
  EXPECT_EQ(Peek(slow[0], &result), 2);
  EXPECT_EQ(result, 1u);
  ASSERT_TRUE(Send(slow[1], std::string(sizeof(WireRequest), 'x')));
  Pump();
  EXPECT_EQ(Peek(slow[1]), 1) << "bytes that are no request end their connection";
  std::string got;
  SetHandler(main, [&](HWND, UINT m, WPARAM, LPARAM l, bool* handled) -> LRESULT {
    if (m != WM_COPYDATA) return 0;
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(l);
    got.assign(static_cast<const char*>(data->lpData), data->cbData);
    *handled = true;
    return TRUE;
  });
  const std::string copy = RequestBytes(4, kPlainClass, WM_COPYDATA, 7, 6) + "abcdef";
  const int copier = ConnectClient(socketPath);
  ASSERT_TRUE(Send(copier, copy.substr(0, 20)));
  Pump();
  ASSERT_TRUE(Send(copier, copy.substr(20, copy.size() - 23)));
  Pump();
  EXPECT_EQ(Peek(copier), 0) << "kept until its bytes are all there";
  ASSERT_TRUE(Send(copier, copy.substr(copy.size() - 3)));
  Pump();
  EXPECT_EQ(Peek(copier, &result), 2);
  EXPECT_EQ(result, 1u);
  EXPECT_EQ(got, "abcdef");
  ::close(copier);

  // The rest never finish: dropped once their deadline has passed.
  int open = 0;
  for (int round = 0; round < 100; ++round) {
    Pump();
    open = 0;
    for (std::size_t i = 2; i < slow.size(); ++i) open += Peek(slow[i]) == 0;
    if (open == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(open, 0) << "incomplete connections were dropped";
  for (int fd : slow) ::close(fd);

  // A flood of connections: the oldest give way, the newest is answered.
  std::vector<int> flood;
  for (int batch = 0; batch < 4; ++batch) {
    for (int i = 0; i < 10; ++i) flood.push_back(ConnectClient(socketPath));
    Pump();
  }
  ASSERT_TRUE(Send(flood.back(), find));
  Pump();
  EXPECT_EQ(Peek(flood.back()), 2);
  int dropped = 0;
  for (int i = 0; i < 8; ++i) dropped += Peek(flood[i]) == 1;
  EXPECT_EQ(dropped, 8);
  for (int fd : flood) ::close(fd);
  winhost::DisablePeerChannel();
}

// A copy answers only what a second start asks: whether it has a window, to
// raise it, and a hand-over of data. Whatever else a local program writes
// (a message to post, an accelerator, a close) is answered 0 and reaches no
// window; a hand-over that claims too many bytes ends its connection.
TEST_F(PeerChannel, OnlyFindRaiseAndHandOverAreAnswered) {
  const std::string dir = testsupport::ScratchDir("peer_channel_requests") + "/peers";
  ASSERT_TRUE(winhost::EnablePeerChannel(dir));
  HWND main = Top(0, 26, 240, 294);
  ASSERT_NE(main, nullptr);
  int copies = 0;
  SetHandler(main, [&](HWND, UINT m, WPARAM, LPARAM, bool* handled) -> LRESULT {
    if (m != WM_COPYDATA) return 0;
    ++copies;
    *handled = true;
    return TRUE;
  });
  std::string socketPath;
  for (const auto& e : fs::directory_iterator(dir)) socketPath = e.path().string();
  constexpr UINT kAccelerator = 0x474;  // what a toolkit window runs a shortcut by
  struct Case {
    const char* label;
    std::string request;
    int state;             // Peek: 2 an answer, 1 the connection ended
    std::uint32_t result;  // the answer's result
    int copies;            // hand-overs the window took
  };
  const Case cases[] = {
      {"find", RequestBytes(1, kPlainClass), 2, 1, 0},
      {"raise", RequestBytes(3, kPlainClass), 2, 1, 0},
      {"hand-over", RequestBytes(4, kPlainClass, WM_COPYDATA, 7, 2) + "ok", 2, 1, 1},
      {"post of the program's own message", RequestBytes(2, kPlainClass, WM_USER + 7, 1, 2), 2, 0,
       0},
      {"Ctrl+O as an accelerator", RequestBytes(2, kPlainClass, kAccelerator, 0x11, 'O'), 2, 0, 0},
      {"Ctrl+P as an accelerator", RequestBytes(2, kPlainClass, kAccelerator, 0x11, 'P'), 2, 0, 0},
      {"a close", RequestBytes(2, kPlainClass, WM_CLOSE), 2, 0, 0},
      {"an operation it does not know", RequestBytes(9, kPlainClass, WM_USER), 2, 0, 0},
      {"a hand-over of a window of no such class",
       RequestBytes(4, u"NoSuchClass", WM_COPYDATA, 7, 2) + "ok", 2, 0, 0},
      {"a hand-over of too many bytes", RequestBytes(4, kPlainClass, WM_COPYDATA, 7, 1 << 30), 1, 0,
       0},
      {"a hand-over of fewer than none", RequestBytes(4, kPlainClass, WM_COPYDATA, 7, -1), 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    copies = 0;
    ClearLog();
    const int fd = ConnectClient(socketPath);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(Send(fd, c.request));
    Pump();
    std::uint32_t result = 99;
    EXPECT_EQ(Peek(fd, &result), c.state);
    if (c.state == 2) {
      EXPECT_EQ(result, c.result);
    }
    EXPECT_EQ(copies, c.copies);
    // Nothing was posted: the log holds no message of the program's own or
    // any close.
    for (const Recorded& r : Log()) {
      EXPECT_TRUE(r.message < WM_USER && r.message != WM_CLOSE) << MessageName(r.message);
    }
    ::close(fd);
  }
  winhost::DisablePeerChannel();
}

TEST_F(PeerChannel, DefaultDirectoryIsPerUser) {
  const std::string dir = winhost::DefaultPeerDirectory();
  EXPECT_FALSE(dir.empty());
  EXPECT_EQ(dir.front(), '/');
}

// Where the copies meet without a named place: the desktop's runtime folder,
// else the temporary one; when another user has taken the usual name there,
// the user's cache folder (one place per host), which nobody else can take.
// The channel listens wherever that is.
TEST_F(PeerChannel, DefaultDirectoryFollowsTheEnvironmentAndSurvivesATakenName) {
  // Short: a socket's path must be.
  char name[] = "/tmp/lumeno-peer-env-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::string base = name;
  struct Cleanup {
    std::string path;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } cleanup{base};
  const std::string uid = std::to_string(geteuid());
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  for (const char* sub : {"/run", "/open", "/tmp", "/home", "/cache"}) {
    fs::create_directory(base + sub);
    chmod((base + sub).c_str(), std::string(sub) == "/open" ? 0755 : 0700);
  }
  const bool root = geteuid() == 0;
  // The usual name under the temporary folder, taken.
  const std::string usual = base + "/tmp/lumeno-" + uid;
  auto openToOthers = [&] {
    fs::create_directory(usual);
    chmod(usual.c_str(), 0755);
  };
  auto anotherUsers = [&] {
    fs::create_directory(usual);
    chmod(usual.c_str(), 0700);
    if (chown(usual.c_str(), 65534, 65534) != 0) fs::remove(usual);
  };
  auto aLink = [&] { fs::create_directory_symlink(base + "/run", usual); };
  struct Case {
    const char* label;
    std::string runtime, cache;
    std::function<void()> take;
    std::string expected;
  };
  const std::string cacheFolder = "/lumeno-peers/" + std::string(host);
  const std::vector<Case> cases = {
      {"the runtime folder", base + "/run", "", nullptr, base + "/run/lumeno"},
      {"a runtime folder open to others is none", base + "/open", "", nullptr, usual},
      {"no runtime folder", "", "", nullptr, usual},
      {"taken by a folder open to others", "", "", openToOthers,
       base + "/home/.cache" + cacheFolder},
      {"taken by a link", "", base + "/cache", aLink, base + "/cache" + cacheFolder},
      {"taken by another user", "", "", anotherUsers, base + "/home/.cache" + cacheFolder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testsupport::EnvScope named("LUMENO_PEER_DIR", "");
    testsupport::EnvScope runtime("XDG_RUNTIME_DIR", c.runtime);
    testsupport::EnvScope tmp("TMPDIR", base + "/tmp");
    testsupport::EnvScope home("HOME", base + "/home");
    testsupport::EnvScope cache("XDG_CACHE_HOME", c.cache);
    std::error_code ec;
    fs::remove(usual, ec);
    if (c.take) {
      c.take();
      if (!fs::exists(fs::symlink_status(usual)) ||
          (std::string(c.label) == "taken by another user" && !root))
        continue;  // cannot be set up here
    }
    struct stat before = {};
    lstat(usual.c_str(), &before);
    EXPECT_EQ(winhost::DefaultPeerDirectory(), c.expected);
    ASSERT_TRUE(winhost::EnablePeerChannel());
    EXPECT_EQ(SocketCount(c.expected), 1u);
    EXPECT_EQ(fs::status(c.expected).permissions() & fs::perms::all, fs::perms::owner_all);
    winhost::DisablePeerChannel();
    if (c.take) {
      // What took the name is left as it was.
      struct stat after = {};
      ASSERT_EQ(lstat(usual.c_str(), &after), 0);
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(after.st_uid, before.st_uid);
    }
    fs::remove(usual, ec);
  }
}

}  // namespace
}  // namespace wintest
