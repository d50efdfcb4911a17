#pragma once

#include <string_view>

namespace tavlo::app {

// The menu row's line while XFER is held, printed at row 25, column 2 (lines
// 1 and 2 come from the command table).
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
