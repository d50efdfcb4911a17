/*
 * Draws the Part1 value table, whose three rightmost value columns are shared by two pages. Part p
 * stands on screen row 8 + p in every drawing, and the column follows from the parameter row, so
 * header, full table and page switch line up without shared state. Switching pages reprints only
 * the shared columns and their header. Values are read from the model at each call, so a caller
 * that changes the model must draw again.
 */
#include "params/ExclusiveTable.h"

#include <string>
#include <string_view>

#include "params/ToneNames.h"

namespace tavlo::params {

namespace {

constexpr int kUnchanged = 64;

constexpr std::string_view kHeaderRow7 =
    " Part            Vibrato              TVF             TVF&TVA Env.      =>";
constexpr std::string_view kHeaderRow8 =
    " Ch        rate   depth  delay   cutoff  reson.   attack  decay  relese   ";
constexpr std::string_view kPage2Row7 = "VELOCITY SENSE   PARTIAL";
constexpr std::string_view kPage2Row8 = "Depth   Offset   RESERVE ";
constexpr int kPageHeaderColumn = 51;

void ShowPageHeader(console::Console& console, bool page2) {
  console.SetColour(console::kCyan);
  console.LocateRowColumn(7, kPageHeaderColumn);
  // Screen columns count from 1 and string positions from 0, hence the -1.
  console.Print(page2 ? kPage2Row7 : kHeaderRow7.substr(kPageHeaderColumn - 1));
  console.LocateRowColumn(8, kPageHeaderColumn);
  console.Print(page2 ? kPage2Row8 : kHeaderRow8.substr(kPageHeaderColumn - 1));
}

}  // namespace

// Rows 9-11 lie over rows 6-8, so both branches give 52, 60 and 68. Row 6 must give 52 because
// ShowPart1Values starts its field at 3 + 8 * 6 = 51 and the first digit follows one blank.
int Part1CellColumn(int row) {
  return row < kFirstPart1Page2Row ? 52 + 8 * (row - 6) : 52 + 8 * (row - 9);
}

bool Part1RowShown(int row, bool page2) {
  return row < Row::Attack || (row <= Row::Release && !page2) ||
         (page2 && row >= kFirstPart1Page2Row && row <= Row::PartialReserve);
}

CellStyle Part1ValueStyle(int value) { return ValueStyle(value != kUnchanged); }

void ShowPart1Page(console::Console& console, const ParameterModel& model, bool page2) {
  ShowPageHeader(console, page2);
  const int firstRow = page2 ? kFirstPart1Page2Row : Row::Attack;
  for (int p = 1; p <= kParts; ++p)
    for (int r = firstRow; r < firstRow + 3; ++r) {
      const int value = model.Value(r, p);
      PrintCell(console, 8 + p, Part1CellColumn(r), "###", value, Part1ValueStyle(value));
    }
}

void ShowPart1Header(console::Console& console, const ParameterModel&) {
  ShowHeaderBand(console, kHeaderRow7, kHeaderRow8);
  for (const int x : {80, 248, 384}) console.Box(x, 98, x + 1, 128, console.Roles().colPanel);
  for (int p = 1; p <= kParts; ++p) {
    console.LocateRowColumn(8 + p, 1);
    console.PrintUsing(" ##", p);
    // The tone names of the Part2 screen stand in columns 5-18: all of it is
    // cleared (column 4 keeps the part's mark).
    console.LocateRowColumn(8 + p, kToneNameColumn);
    console.Print(std::string(kToneNameWidth, ' '));
  }
}

// Rows 6-8 are printed in the shared columns whichever page is up, so a caller on page 2 must call
// ShowPart1Page afterwards.
void ShowPart1Values(console::Console& console, const ParameterModel& model, bool markChanged) {
  for (int p = 1; p <= kParts; ++p)
    for (int r = 1; r <= Row::Release; ++r) {
      const int value = model.Value(r, p);
      PrintCell(console, 8 + p, 3 + 8 * r, " ###   ", value,
                markChanged ? Part1ValueStyle(value) : CellStyle::Plain);
    }
}

}  // namespace tavlo::params
