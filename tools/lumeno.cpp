// The viewer program.
//
//   lumeno [FILE]
//
// The first argument, as it stands, is the command line the viewer gets: the
// file to open (none: the Open dialog). The virtual handheld screen shows in
// a host window through SDL2, scaled; the host window's title follows the
// main window's caption. With LUMENO_SCRIPT naming a script the same program
// runs headless, driven by the script (tools/lumeno_script.h). Environment:
//   LUMENO_SCREEN   portrait (240 x 320, the default), landscape (320 x 240)
//                   or WIDTHxHEIGHT
//   LUMENO_SCALE    the host window's scale (2)
//   LUMENO_SCRIPT   a script: run headless
//   LUMENO_HOST     sdl: a script drives the SDL host window instead
//   LUMENO_REGISTRY the registry file; LUMENO_PEER_DIR the running copies'
//                   meeting place (both as the platform layer reads them);
//                   a scripted run without LUMENO_PEER_DIR meets no other
//                   copy (a private place of its own)
//   LUMENO_PEER_ANSWER_MS  a shorter wait than 25 s for a running copy that
//                   does not answer (tests use it)
// SIGTERM, SIGINT and SIGHUP close the viewer as its close box does (the
// bookmarks are saved, the exit status is the viewer's). Signals within two
// seconds of the first are the same request; one that comes later, while
// the close still runs, ends it at once.
// Exit status: the viewer's, 0 when another copy took the file over or a
// running copy did not answer (a box said so); 1 for a wrong setting or
// script; 77 when there is no display.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/win_harness.h"
#include "platform/win_host.h"
#include "platform/win_path.h"
#include "platform/win_sdl.h"
#include "tools/lumeno_script.h"
#include "viewer/lumeno_app.h"

namespace {

// A directory made for one run, removed at its end.
struct PrivatePeers {
  std::string directory;
  ~PrivatePeers() { winhost::RemoveDirectoryTree(directory); }
};

// The viewer over the back end that was started; the command line as given.
// `peers` is where the running copies meet.
int RunViewer(const char* argument, const std::string& peers) {
  char16_t* commandLine = argument != nullptr ? WinPathFromNative(argument) : nullptr;
  // One running copy per user: the other copies find this one's window.
  if (!winhost::EnablePeerChannel(peers))
    std::fprintf(stderr, "lumeno: other running copies cannot be reached (%s)\n",
                 peers.empty() ? winhost::DefaultPeerDirectory().c_str() : peers.c_str());
  const int code = WinMain(nullptr, nullptr, commandLine, 1);
  std::free(commandLine);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  winhost::ScreenConfig config;
  if (!winhost::ParseScreen(std::getenv("LUMENO_SCREEN"), &config)) {
    std::fprintf(stderr, "lumeno: LUMENO_SCREEN is portrait, landscape or WIDTHxHEIGHT\n");
    return 1;
  }
  const char* argument = argc > 1 ? argv[1] : nullptr;
  std::vector<lumenoscript::Command> commands;
  const char* scriptPath = std::getenv("LUMENO_SCRIPT");
  const bool scripted = scriptPath != nullptr && scriptPath[0] != 0;
  if (scripted) {
    std::ifstream in(scriptPath, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "lumeno: cannot read the script %s\n", scriptPath);
      return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    if (!lumenoscript::Parse(text, &commands, &error)) {
      std::fprintf(stderr, "lumeno: %s: %s\n", scriptPath, error.c_str());
      return 1;
    }
  }
  const char* hostSetting = std::getenv("LUMENO_HOST");
  const bool sdlHost = !scripted || (hostSetting != nullptr && std::strcmp(hostSetting, "sdl") == 0);

  int scale = 2;
  if (!winhost::ParseScale(std::getenv("LUMENO_SCALE"), &scale)) {
    std::fprintf(stderr, "lumeno: LUMENO_SCALE is 1 to 8\n");
    return 1;
  }
  if (!winhost::CloseOnSignals())
    std::fprintf(stderr, "lumeno: termination signals will end the viewer at once\n");
  // A scripted run meets only the copies that name the same place: a viewer
  // the user has open neither takes its file nor hands it one.
  std::string peers;
  PrivatePeers privatePeers;
  const char* namedPeers = std::getenv("LUMENO_PEER_DIR");
  if (scripted && (namedPeers == nullptr || namedPeers[0] == 0)) {
    privatePeers.directory = winhost::MakePrivateDirectory("lumeno-script-");
    if (privatePeers.directory.empty()) {
      std::fprintf(stderr, "lumeno: cannot make a private directory for the script's run\n");
      return 1;
    }
    peers = privatePeers.directory;
  }

  int code = 0;
  if (!sdlHost) {
    lumenoscript::SessionBackend backend;
    winhost::Start(&backend, config);
    lumenoscript::Queue(backend, commands);
    code = RunViewer(argument, peers);
    winhost::Stop();
    std::printf("exit: %d\n", code);
    return code;
  }

  auto sdl = winhost::SdlBackend::Create(config, winhost::SdlOptions{scale, "Lumeno"});
  if (!sdl) {
    std::fprintf(stderr, "lumeno: no display (LUMENO_SCRIPT runs it headless)\n");
    return 77;
  }
  if (scripted) {
    lumenoscript::SdlSession session(sdl.get());
    winhost::Start(&session, config);
    lumenoscript::Queue(session, commands);
    code = RunViewer(argument, peers);
    winhost::Stop();
    std::printf("exit: %d\n", code);
    return code;
  }
  winhost::Start(sdl.get(), config);
  code = RunViewer(argument, peers);
  winhost::Stop();
  return code;
}
