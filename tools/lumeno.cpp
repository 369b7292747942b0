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
//                   meeting place (both as the platform layer reads them)
// Exit status: the viewer's, 0 when another copy took the file over; 1 for a
// wrong setting or script; 77 when there is no display.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/win_host.h"
#include "platform/win_path.h"
#include "platform/win_sdl.h"
#include "tools/lumeno_script.h"
#include "viewer/lumeno_app.h"

namespace {

bool ScreenFromSetting(const char* text, winhost::ScreenConfig* config) {
  if (text == nullptr || text[0] == 0 || std::strcmp(text, "portrait") == 0) {
    *config = winhost::ScreenConfig::Portrait();
    return true;
  }
  if (std::strcmp(text, "landscape") == 0) {
    *config = winhost::ScreenConfig::Landscape();
    return true;
  }
  int w = 0, h = 0;
  char tail = 0;
  if (std::sscanf(text, "%dx%d%c", &w, &h, &tail) != 2 || w < 160 || h < 160 || w > 4096 ||
      h > 4096)
    return false;
  *config = winhost::ScreenConfig();
  config->width = w;
  config->height = h;
  return true;
}

// The viewer over the back end that was started; the command line as given.
int RunViewer(const char* argument) {
  char16_t* commandLine = argument != nullptr ? WinPathFromNative(argument) : nullptr;
  // One running copy per user: the other copies find this one's window.
  if (!winhost::EnablePeerChannel())
    std::fprintf(stderr, "lumeno: other running copies cannot be reached (%s)\n",
                 winhost::DefaultPeerDirectory().c_str());
  const int code = WinMain(nullptr, nullptr, commandLine, 1);
  std::free(commandLine);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  winhost::ScreenConfig config;
  if (!ScreenFromSetting(std::getenv("LUMENO_SCREEN"), &config)) {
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

  int code = 0;
  if (!sdlHost) {
    lumenoscript::SessionBackend backend;
    winhost::Start(&backend, config);
    lumenoscript::Queue(backend, commands);
    code = RunViewer(argument);
    winhost::Stop();
    std::printf("exit: %d\n", code);
    return code;
  }

  int scale = 2;
  if (const char* s = std::getenv("LUMENO_SCALE"); s != nullptr && s[0]) {
    scale = std::atoi(s);
    if (scale < 1 || scale > 8) {
      std::fprintf(stderr, "lumeno: LUMENO_SCALE is 1 to 8\n");
      return 1;
    }
  }
  auto sdl = winhost::SdlBackend::Create(config, winhost::SdlOptions{scale, "Lumeno"});
  if (!sdl) {
    std::fprintf(stderr, "lumeno: no display (LUMENO_SCRIPT runs it headless)\n");
    return 77;
  }
  if (scripted) {
    lumenoscript::SdlSession session(sdl.get(), scale);
    winhost::Start(&session, config);
    lumenoscript::Queue(session, commands);
    code = RunViewer(argument);
    winhost::Stop();
    std::printf("exit: %d\n", code);
    return code;
  }
  winhost::Start(sdl.get(), config);
  code = RunViewer(argument);
  winhost::Stop();
  return code;
}
