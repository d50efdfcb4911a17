#pragma once

#include <string_view>

namespace tavlo::app {

// The three texts of the menu row, printed at row 25, column 2.
inline constexpr std::string_view kMenuLine1 =
    "(c)   All   Part1   Part2   Display     Save    Load    Study    Reset   End   ";
inline constexpr std::string_view kMenuLine2 =
    " Map1           Patch   User            GSD_S   GSD_L                    DOS   ";
inline constexpr std::string_view kMenuLine3 =
    " Select [NFER] mode. ==>               Hold1 Portamento Sostenuto Soft   ***   ";

inline constexpr std::string_view kTitle =
    "     <<<<  GS sound module controller  TAVLO v2.0   for KEBRIV3 >>>>            ";

// The labels of the system block, rows 2-6.
inline constexpr std::string_view kSystemLabels[5] = {
    " MASTER VOLUME",
    " REVERB MACRO                 CHORUS MACRO",
    "                                          ",
    "  P-LPF     LEVEL              LEVEL     FD.BK   ",
    "  TIME      D-FB               DELAY     DEPTH   ",
};

// The pedal names of XFER + f.6 ... f.9.
inline constexpr std::string_view kPedalNames[4] = {"Hold1     ", "Portamento", "Sostenuto ",
                                                    "Soft      "};

}  // namespace tavlo::app
