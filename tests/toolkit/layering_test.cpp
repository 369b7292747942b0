// The libraries stand in layers, each folder its own library: a folder's
// sources include nothing from a folder above it. The window core (toolkit/)
// in particular includes nothing of the controls built on it, so that it
// links without them (this program links lumeno_toolkit alone).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Lowest first.
const char* const kLayers[] = {"platform", "foundation", "pdf",      "device", "fonts",
                               "content",  "toolkit",    "controls", "viewer"};
constexpr int kLayerCount = sizeof kLayers / sizeof kLayers[0];

int LayerOf(const std::string& folder) {
  for (int i = 0; i < kLayerCount; ++i)
    if (folder == kLayers[i]) return i;
  return -1;
}

// "file: includes X/..." for every include of a folder above `layer`.
std::vector<std::string> UpwardIncludes(const fs::path& root, int layer) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root / kLayers[layer])) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".c")) continue;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      const std::string prefix = "#include \"";
      const std::size_t at = line.find(prefix);
      if (at == std::string::npos) continue;
      const std::size_t start = at + prefix.size();
      const std::size_t slash = line.find('/', start);
      if (slash == std::string::npos) continue;
      if (LayerOf(line.substr(start, slash - start)) > layer)
        found.push_back(fs::relative(entry.path(), root).string() + ": " + line);
    }
  }
  return found;
}

TEST(Layering, NoFolderIncludesOneAboveIt) {
  const fs::path root = testsupport::SourceDir();
  for (int layer = 0; layer < kLayerCount; ++layer) {
    if (!fs::exists(root / kLayers[layer])) continue;
    const std::vector<std::string> found = UpwardIncludes(root, layer);
    std::string list;
    for (const std::string& f : found) list += "  " + f + "\n";
    EXPECT_TRUE(found.empty()) << kLayers[layer] << "/ reaches up:\n" << list;
  }
}

// The scan itself: a header of the window core naming a control is found.
TEST(Layering, TheScanFindsAnUpwardInclude) {
  const fs::path root = testsupport::ScratchDir("layering/tree");
  fs::create_directories(root / "toolkit" / "deep");
  std::ofstream(root / "toolkit" / "deep" / "w.h")
      << "#include \"foundation/string.h\"\n#include \"controls/element.h\"\n";
  std::ofstream(root / "toolkit" / "ok.cpp") << "#include \"toolkit/window.h\"\n";
  const std::vector<std::string> found = UpwardIncludes(root, LayerOf("toolkit"));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NE(found[0].find("toolkit/deep/w.h: #include \"controls/element.h\""), std::string::npos)
      << found[0];
}

}  // namespace
