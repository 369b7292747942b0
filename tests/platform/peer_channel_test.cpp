// One running copy per user: two processes of a helper program meet through
// the peer channel in a private directory; the channel's directory rules in
// this process.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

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

TEST(PeerChannelTest, SecondCopyFindsRaisesAndPostsToTheFirst) {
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
  EXPECT_EQ(Lines(out), (std::vector<std::string>{
                            "MISSING none", "FOUND 1", "SAME 1", "TITLED 1 0", "ISWINDOW 1",
                            "RAISE 1", "POST 1", "POSTWIDE 1",
                            "SYSTEM 0 5",  // ERROR_ACCESS_DENIED: below WM_USER
                            "QUIT 1", "SERVER 0", "FIND 0"}));
  std::string served;
  ASSERT_TRUE(testsupport::ReadFileBytes(serverOut, &served));
  // The numbers arrive as they were sent, in order, and only to the window of
  // that class; the raise activated it and reached the host window.
  EXPECT_EQ(Lines(served),
            (std::vector<std::string>{"READY", "NOTE 12345 -7",
                                      "NOTE 1099511627775 -9223372036854775808", "ACTIVE main",
                                      "RAISES 1"}));
  // Both copies took their sockets away; the directory is private.
  EXPECT_EQ(SocketCount(dir), 0u);
  EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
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

// A copy that stopped taking connections: its queue is full, so a connection
// to it cannot complete. Asking it gives up instead of waiting for ever.
TEST(PeerChannelTest, CopyThatTakesNoConnectionsIsPassedOver) {
  const std::string dir = testsupport::ScratchDir("peer_channel_stuck") + "/peers";
  fs::create_directory(dir);
  fs::permissions(dir, fs::perms::owner_all);
  sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  const std::string path = dir + "/1.sock";
  ASSERT_LT(path.size(), sizeof(addr.sun_path));
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  std::vector<int> waiting;
  for (int i = 0; i < 64; ++i) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(fd, 0);
    waiting.push_back(fd);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) break;
  }
  ASSERT_LT(waiting.size(), 64u) << "the queue never filled";

  winhost::HeadlessBackend host;
  ASSERT_TRUE(winhost::Start(&host));
  ASSERT_TRUE(winhost::EnablePeerChannel(dir));
  EXPECT_EQ(FindWindowW(u"LumenoPeerMain", nullptr), nullptr);
  EXPECT_TRUE(fs::exists(path)) << "a live copy keeps its socket";
  winhost::Stop();
  for (int fd : waiting) ::close(fd);
  ::close(listener);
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
                         WPARAM wParam = 0) {
  WireRequest q;
  q.op = op;
  q.message = message;
  q.classUnits = static_cast<std::uint32_t>(cls.size());
  q.wParam = wParam;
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

  // A slow one that finishes its request later is answered then; a post
  // reaches the window with its numbers.
  ASSERT_TRUE(Send(slow[0], find.substr(1)));
  Pump();
  EXPECT_EQ(Peek(slow[0], &result), 2);
  EXPECT_EQ(result, 1u);
  ASSERT_TRUE(Send(slow[1], std::string(sizeof(WireRequest), 'x')));
  Pump();
  EXPECT_EQ(Peek(slow[1]), 1) << "bytes that are no request end their connection";
  const std::string post = RequestBytes(2, kPlainClass, WM_USER + 7, 4242);
  const int poster = ConnectClient(socketPath);
  ASSERT_TRUE(Send(poster, post.substr(0, 20)));
  Pump();
  ASSERT_TRUE(Send(poster, post.substr(20)));
  ClearLog();
  Pump();
  EXPECT_EQ(Peek(poster, &result), 2);
  EXPECT_EQ(Count(main, WM_USER + 7), 1);
  ::close(poster);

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

TEST_F(PeerChannel, DefaultDirectoryIsPerUser) {
  const std::string dir = winhost::DefaultPeerDirectory();
  EXPECT_FALSE(dir.empty());
  EXPECT_EQ(dir.front(), '/');
}

}  // namespace
}  // namespace wintest
