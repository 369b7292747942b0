// The small built-in pictures, drawn as rows of colour letters and turned into
// RGB rows by the compiler, so the program holds only constant bytes and the
// pictures stay readable and editable here. A mistyped letter or a row of the
// wrong length stops the build.
//
// Most pictures sit on buttons and menus, so their background is the button
// face grey of the standard scheme. A toolbar button's second picture (shown
// while it is disabled) is derived from the first: its dark strokes become a
// grey relief with a white edge below and to the right.
#include <array>
#include <cstddef>
#include <cstdint>

#include "controls/images/builtin_image_data.h"

namespace builtin_image_data {
namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

constexpr Rgb kFace = {192, 192, 192};

// The palette. Throwing stops constant evaluation: an unknown letter is a
// compile error.
// clang-format off
constexpr Rgb Colour(char c) {
  switch (c) {
    case '.': return kFace;
    case 'K': return {0, 0, 0};        // black
    case 'D': return {128, 128, 128};  // dark grey
    case 'L': return {224, 224, 224};  // light grey
    case 'W': return {255, 255, 255};  // white
    case 'N': return {0, 0, 128};      // navy
    case 'B': return {24, 88, 200};    // blue
    case 'C': return {168, 216, 248};  // pale blue (glass)
    case 'Y': return {255, 224, 72};   // yellow
    case 'E': return {255, 244, 160};  // pale yellow (paper of a note)
    case 'O': return {168, 120, 0};    // ochre
    case 'H': return {136, 72, 24};    // brown
    case 'R': return {200, 24, 24};    // red
    case 'G': return {0, 136, 48};     // green
    case 'P': return {112, 48, 168};   // purple
    default: throw "unknown colour letter";
  }
}
// clang-format on

template <std::size_t H, std::size_t N>
constexpr std::array<std::uint8_t, H*(N - 1) * 3> Paint(const char (&rows)[H][N]) {
  std::array<std::uint8_t, H*(N - 1) * 3> out{};
  std::size_t i = 0;
  for (std::size_t y = 0; y < H; ++y) {
    for (std::size_t x = 0; x + 1 < N; ++x) {
      if (rows[y][x] == 0) throw "row too short";
      const Rgb c = Colour(rows[y][x]);
      out[i++] = c.r;
      out[i++] = c.g;
      out[i++] = c.b;
    }
  }
  return out;
}

// The disabled look of a W x H picture: every pixel darker than the face is a
// stroke; strokes turn grey over a white copy shifted one pixel down and
// right; white stays white (the paper of a page, the letter on a disc) and
// everything else becomes face.
template <std::size_t W, std::size_t H>
constexpr std::array<std::uint8_t, W * H * 3> Greyed(
    const std::array<std::uint8_t, W * H * 3>& in) {
  auto stroke = [&](std::size_t x, std::size_t y) {
    const std::size_t i = (y * W + x) * 3;
    return in[i] * 30 + in[i + 1] * 59 + in[i + 2] * 11 < 100 * 150;
  };
  std::array<std::uint8_t, W * H * 3> out{};
  for (std::size_t y = 0; y < H; ++y) {
    for (std::size_t x = 0; x < W; ++x) {
      Rgb c = kFace;
      const std::size_t i = (y * W + x) * 3;
      if (stroke(x, y)) {
        c = Colour('D');
      } else if ((in[i] & in[i + 1] & in[i + 2]) == 255 ||
                 (x > 0 && y > 0 && stroke(x - 1, y - 1))) {
        c = Colour('W');
      }
      out[i] = c.r;
      out[i + 1] = c.g;
      out[i + 2] = c.b;
    }
  }
  return out;
}

// The pictures, one string per row. clang-format would join the rows.
// clang-format off

// --- scroll-bar arrows (10 x 10) ---------------------------------------------

constexpr char kArrowUpArt[10][11] = {
    "..........",
    "..........",
    "..........",
    "....KK....",
    "...KKKK...",
    "..KKKKKK..",
    ".KKKKKKKK.",
    "..........",
    "..........",
    "..........",
};
constexpr char kArrowDownArt[10][11] = {
    "..........",
    "..........",
    "..........",
    ".KKKKKKKK.",
    "..KKKKKK..",
    "...KKKK...",
    "....KK....",
    "..........",
    "..........",
    "..........",
};
constexpr char kArrowLeftArt[10][11] = {
    "..........",
    "......K...",
    ".....KK...",
    "....KKK...",
    "...KKKK...",
    "...KKKK...",
    "....KKK...",
    ".....KK...",
    "......K...",
    "..........",
};
constexpr char kArrowRightArt[10][11] = {
    "..........",
    "...K......",
    "...KK.....",
    "...KKK....",
    "...KKKK...",
    "...KKKK...",
    "...KKK....",
    "...KK.....",
    "...K......",
    "..........",
};

// --- menu check mark (3 x 3) -------------------------------------------------

constexpr char kCheckArt[3][4] = {
    "..K",
    "K.K",
    ".K.",
};

// --- resize grip of a resizing memo (10 x 10) -------------------------------

constexpr char kGripArt[10][11] = {
    "..........",
    "........WD",
    ".......WD.",
    "......WD..",
    ".....WD.WD",
    "....WD.WD.",
    "...WD.WD..",
    "..WD.WD.WD",
    ".WD.WD.WD.",
    "WD.WD.WD..",
};

// --- icon of a note on the page (15 x 15) -----------------------------------

constexpr char kNoteArt[15][16] = {
    "KKKKKKKKKKKKKKK",
    "KEEEEEEEEEEEEEK",
    "KEDDDDDDDDDDEEK",
    "KEEEEEEEEEEEEEK",
    "KEDDDDDDDDDDDEK",
    "KEEEEEEEEEEEEEK",
    "KEDDDDDDDDDDEEK",
    "KEEEEEEEEEEEEEK",
    "KEDDDDDDDEEEEEK",
    "KEEEEEEEEEEEEEK",
    "KEEEEEEEEEKKKKK",
    "KEEEEEEEEEKYYKW",
    "KEEEEEEEEEKYKWW",
    "KEEEEEEEEEKKWWW",
    "KKKKKKKKKKKWWWW",
};

// --- close button (10 x 10) -------------------------------------------------

constexpr char kCloseArt[10][11] = {
    "..........",
    ".KK....KK.",
    "..KK..KK..",
    "...KKKK...",
    "....KK....",
    "....KK....",
    "...KKKK...",
    "..KK..KK..",
    ".KK....KK.",
    "..........",
};

// --- scroll arrows of the tab strip (10 x 10) -------------------------------

// Smaller than the scroll-bar arrows, so that the two kinds are told apart.
constexpr char kTabForwardArt[10][11] = {
    "..........",
    "..........",
    "....K.....",
    "....KK....",
    "....KKK...",
    "....KKK...",
    "....KK....",
    "....K.....",
    "..........",
    "..........",
};
constexpr char kTabBackArt[10][11] = {
    "..........",
    "..........",
    ".....K....",
    "....KK....",
    "...KKK....",
    "...KKK....",
    "....KK....",
    ".....K....",
    "..........",
    "..........",
};

// --- toolbar of the document view (10 x 10) ---------------------------------

constexpr char kHelpArt[10][11] = {
    "...NNNN...",
    "..NN..NN..",
    "..NN..NN..",
    "......NN..",
    ".....NN...",
    "....NN....",
    "....NN....",
    "..........",
    "....NN....",
    "....NN....",
};
constexpr char kInfoArt[10][11] = {
    "...BBBB...",
    ".BBBWWBBB.",
    ".BBBWWBBB.",
    "BBBBBBBBBB",
    "BBBWWWBBBB",
    "BBBBWWBBBB",
    "BBBBWWBBBB",
    ".BBBWWBBB.",
    ".BBWWWWBB.",
    "...BBBB...",
};
constexpr char kFileArt[10][11] = {
    "..........",
    ".OOOO.....",
    "OYYYYO....",
    "OYYYYOOOOO",
    "OYYYYYYYYO",
    "OYYYYYYYYO",
    "OYYYYYYYYO",
    "OYYYYYYYYO",
    "OOOOOOOOOO",
    "..........",
};
constexpr char kPaneArt[10][11] = {
    "..........",
    "KKKKKKKKKK",
    "KBBBKWWWWK",
    "KBBBKWDDWK",
    "KBBBKWWWWK",
    "KBBBKWDDWK",
    "KBBBKWWWWK",
    "KBBBKWDDWK",
    "KKKKKKKKKK",
    "..........",
};
constexpr char kOptionsArt[10][11] = {
    "....KK....",
    ".KK.KK.KK.",
    ".KKKKKKKK.",
    "..KK..KK..",
    "KKK....KKK",
    "KKK....KKK",
    "..KK..KK..",
    ".KKKKKKKK.",
    ".KK.KK.KK.",
    "....KK....",
};
constexpr char kFirstPageArt[10][11] = {
    ".NN.....N.",
    ".NN....NN.",
    ".NN...NNN.",
    ".NN..NNNN.",
    ".NN.NNNNN.",
    ".NN.NNNNN.",
    ".NN..NNNN.",
    ".NN...NNN.",
    ".NN....NN.",
    ".NN.....N.",
};
constexpr char kLastPageArt[10][11] = {
    ".N.....NN.",
    ".NN....NN.",
    ".NNN...NN.",
    ".NNNN..NN.",
    ".NNNNN.NN.",
    ".NNNNN.NN.",
    ".NNNN..NN.",
    ".NNN...NN.",
    ".NN....NN.",
    ".N.....NN.",
};
constexpr char kNextPageArt[10][11] = {
    "...N......",
    "...NN.....",
    "...NNN....",
    "...NNNN...",
    "...NNNNN..",
    "...NNNNN..",
    "...NNNN...",
    "...NNN....",
    "...NN.....",
    "...N......",
};
constexpr char kPreviousPageArt[10][11] = {
    "......N...",
    ".....NN...",
    "....NNN...",
    "...NNNN...",
    "..NNNNN...",
    "..NNNNN...",
    "...NNNN...",
    "....NNN...",
    ".....NN...",
    "......N...",
};
constexpr char kZoomArt[10][11] = {
    "..KKK.....",
    ".KCCCK....",
    "KCCKCCK...",
    "KCKKKCK...",
    "KCCKCCK...",
    ".KCCCKK...",
    "..KKKKHH..",
    "......HHH.",
    ".......HHH",
    "........HH",
};
constexpr char kToolsArt[10][11] = {
    "......KK..",
    ".....KK...",
    ".....KK..K",
    ".....KKKKK",
    "....KKKKK.",
    "...KKK....",
    "..KKK.....",
    ".KKK......",
    "KKK.......",
    ".K........",
};

// --- pictures nothing draws (10 x 10): a bookmark, a page, binoculars -------

constexpr char kBookmarkArt[10][11] = {
    "..RRRRRR..",
    "..RRRRRR..",
    "..RRRRRR..",
    "..RRRRRR..",
    "..RRRRRR..",
    "..RRRRRR..",
    "..RRRRRR..",
    "..RR..RR..",
    "..R....R..",
    "..........",
};
constexpr char kPageArt[10][11] = {
    ".KKKKKK...",
    ".KWWWWKK..",
    ".KWDDWKWK.",
    ".KWWWWKKKK",
    ".KWDDDDDWK",
    ".KWWWWWWWK",
    ".KWDDDDDWK",
    ".KWWWWWWWK",
    ".KWDDDDWWK",
    ".KKKKKKKKK",
};
constexpr char kFindArt[10][11] = {
    "..........",
    ".KK....KK.",
    ".KK....KK.",
    "KKKK..KKKK",
    "KKKKKKKKKK",
    "KKKK..KKKK",
    "KCCK..KCCK",
    "KCCK..KCCK",
    "KKKK..KKKK",
    "..........",
};

// --- font kinds in the white font list (13 x 13) ----------------------------

constexpr char kTrueTypeArt[13][14] = {
    "WBBBBBBBBBBBW",
    "BBBBBBBBBBBBB",
    "BBBBBBBBBBBBB",
    "BWWWWWBWWWWWB",
    "BBBWBBBBBWBBB",
    "BBBWBBBBBWBBB",
    "BBBWBBBBBWBBB",
    "BBBWBBBBBWBBB",
    "BBBWBBBBBWBBB",
    "BBBWBBBBBWBBB",
    "BBBBBBBBBBBBB",
    "BBBBBBBBBBBBB",
    "WBBBBBBBBBBBW",
};
constexpr char kType1Art[13][14] = {
    "WRRRRRRRRRRRW",
    "RRRRRRRRRRRRR",
    "RRRRRRRRRRRRR",
    "RWWWWWRRRWRRR",
    "RRRWRRRRWWRRR",
    "RRRWRRRRRWRRR",
    "RRRWRRRRRWRRR",
    "RRRWRRRRRWRRR",
    "RRRWRRRRRWRRR",
    "RRRWRRRRWWWRR",
    "RRRRRRRRRRRRR",
    "RRRRRRRRRRRRR",
    "WRRRRRRRRRRRW",
};
constexpr char kCffArt[13][14] = {
    "WGGGGGGGGGGGW",
    "GGGGGGGGGGGGG",
    "GGGGGGGGGGGGG",
    "GGWWWGGWWWWWG",
    "GWGGGWGWGGGGG",
    "GWGGGGGWGGGGG",
    "GWGGGGGWWWWGG",
    "GWGGGGGWGGGGG",
    "GWGGGWGWGGGGG",
    "GGWWWGGWGGGGG",
    "GGGGGGGGGGGGG",
    "GGGGGGGGGGGGG",
    "WGGGGGGGGGGGW",
};
constexpr char kType3Art[13][14] = {
    "WPPPPPPPPPPPW",
    "PPPPPPPPPPPPP",
    "PPPPPPPPPPPPP",
    "PWWWWWPWWWWPP",
    "PPPWPPPPPPPWP",
    "PPPWPPPPPPPWP",
    "PPPWPPPPWWWPP",
    "PPPWPPPPPPPWP",
    "PPPWPPPPPPPWP",
    "PPPWPPPWWWWPP",
    "PPPPPPPPPPPPP",
    "PPPPPPPPPPPPP",
    "WPPPPPPPPPPPW",
};

// clang-format on

constexpr auto kArrowUp = Paint(kArrowUpArt);
constexpr auto kArrowDown = Paint(kArrowDownArt);
constexpr auto kArrowLeft = Paint(kArrowLeftArt);
constexpr auto kArrowRight = Paint(kArrowRightArt);
constexpr auto kCheck = Paint(kCheckArt);
constexpr auto kGrip = Paint(kGripArt);
constexpr auto kNote = Paint(kNoteArt);
constexpr auto kClose = Paint(kCloseArt);
constexpr auto kTabForward = Paint(kTabForwardArt);
constexpr auto kTabForwardGreyed = Greyed<10, 10>(kTabForward);
constexpr auto kTabBack = Paint(kTabBackArt);
constexpr auto kTabBackGreyed = Greyed<10, 10>(kTabBack);
constexpr auto kHelp = Paint(kHelpArt);
constexpr auto kInfo = Paint(kInfoArt);
constexpr auto kInfoGreyed = Greyed<10, 10>(kInfo);
constexpr auto kFile = Paint(kFileArt);
constexpr auto kPane = Paint(kPaneArt);
constexpr auto kPaneGreyed = Greyed<10, 10>(kPane);
constexpr auto kOptions = Paint(kOptionsArt);
constexpr auto kOptionsGreyed = Greyed<10, 10>(kOptions);
constexpr auto kFirstPage = Paint(kFirstPageArt);
constexpr auto kFirstPageGreyed = Greyed<10, 10>(kFirstPage);
constexpr auto kLastPage = Paint(kLastPageArt);
constexpr auto kLastPageGreyed = Greyed<10, 10>(kLastPage);
constexpr auto kNextPage = Paint(kNextPageArt);
constexpr auto kNextPageGreyed = Greyed<10, 10>(kNextPage);
constexpr auto kPreviousPage = Paint(kPreviousPageArt);
constexpr auto kPreviousPageGreyed = Greyed<10, 10>(kPreviousPage);
constexpr auto kZoom = Paint(kZoomArt);
constexpr auto kZoomGreyed = Greyed<10, 10>(kZoom);
constexpr auto kTools = Paint(kToolsArt);
constexpr auto kToolsGreyed = Greyed<10, 10>(kTools);
constexpr auto kBookmark = Paint(kBookmarkArt);
constexpr auto kPage = Paint(kPageArt);
constexpr auto kFind = Paint(kFindArt);
constexpr auto kTrueType = Paint(kTrueTypeArt);
constexpr auto kType1 = Paint(kType1Art);
constexpr auto kCff = Paint(kCffArt);
constexpr auto kType3 = Paint(kType3Art);

constexpr char k10[] = "10,10,3,8>";
constexpr char k3[] = "3,3,3,8>";
constexpr char k15[] = "15,15,3,8>";
constexpr char k13[] = "13,13,3,8>";
constexpr char k200[] = "200,200,3,8>";
constexpr char k84x40[] = "84,40,3,8>";

template <std::size_t N, std::size_t S>
constexpr Source Raw(const char (&header)[N], const std::array<std::uint8_t, S>& rows) {
  return {header, N - 1, rows.data(), S};
}
template <std::size_t N>
constexpr Source Jpeg(const char (&header)[N]) {
  return {header, N - 1, nullptr, 0};
}

}  // namespace

constinit const Source kSources[kCount] = {
    Raw(k10, kArrowUp),             // 0
    Raw(k10, kArrowDown),           // 1
    Raw(k10, kArrowLeft),           // 2
    Raw(k10, kArrowRight),          // 3
    Raw(k3, kCheck),                // 4
    Raw(k10, kGrip),                // 5
    Raw(k15, kNote),                // 6
    Raw(k10, kClose),               // 7
    Raw(k10, kTabForward),          // 8
    Raw(k10, kTabForwardGreyed),    // 9
    Raw(k10, kTabBack),             // 10
    Raw(k10, kTabBackGreyed),       // 11
    Raw(k10, kHelp),                // 12
    Raw(k10, kInfo),                // 13
    Raw(k10, kInfoGreyed),          // 14
    Raw(k10, kFile),                // 15
    Raw(k10, kPane),                // 16
    Raw(k10, kPaneGreyed),          // 17
    Raw(k10, kOptions),             // 18
    Raw(k10, kFirstPage),           // 19
    Raw(k10, kFirstPageGreyed),     // 20
    Raw(k10, kLastPage),            // 21
    Raw(k10, kLastPageGreyed),      // 22
    Raw(k10, kNextPage),            // 23
    Raw(k10, kNextPageGreyed),      // 24
    Raw(k10, kPreviousPage),        // 25
    Raw(k10, kPreviousPageGreyed),  // 26
    Raw(k10, kZoom),                // 27
    Raw(k10, kZoomGreyed),          // 28
    Raw(k10, kTools),               // 29
    Raw(k10, kToolsGreyed),         // 30
    Raw(k10, kBookmark),            // 31
    Raw(k10, kOptionsGreyed),       // 32
    Raw(k10, kPage),                // 33
    Raw(k10, kFind),                // 34
    Raw(k13, kTrueType),            // 35
    Raw(k13, kType1),               // 36
    Raw(k13, kCff),                 // 37
    Raw(k13, kType3),               // 38
    Jpeg(k200),                     // 39
    Jpeg(k84x40),                   // 40
};

}  // namespace builtin_image_data
