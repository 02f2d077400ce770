// The mock start-up report played on the text console before graphics start: the script of
// pretend start-up steps and the procedures that play it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// BootStepTable, its fields and the arguments dotSpan, leadInMs and pauseMs keep the programme's
// own names, against the house style.
namespace intro {

// One line of the report, written whole where the cursor stands and held for `pauseMs`.
struct ReportLine {
  std::string_view text;
  std::uint16_t pauseMs;
};

// Lines 1 to 5, slot 0 unused: three of pretend detection before the spinner, "Done..." after
// the eleventh step and the warning after the self-check.
inline constexpr std::array<ReportLine, 6> kReportLines = {{
    {},
    {"DeTeCTiNG HaRDWaRe ...", 3000},
    {"No MeGaMix BLaSTeR SouND aWaVe 64 Bit DeTeCTeD", 1000},
    {"SoRRY No SouND !", 6000},
    {"Done...", 3000},
    {"WARNING ! SOURCE CODE HAS BEEN MODIFIED !", 5000},
}};

// One pretend start-up step: after `leadInMs` its label fills `row` from column 1, then
// `dotSpan` + 1 progress dots follow from one blank column after the label.
struct BootStep {
  std::string_view text;
  std::uint8_t row;
  std::int16_t dotSpan;
  std::uint16_t leadInMs;
};

// Entries 1 to 12, slot 0 unused. Entries 1 to 11 fill rows 4 to 14; entry 12 is the self-check
// after "Done...". Entry 11's label ends in a blank, which belongs to it: its dots start at
// column 18, not 17.
inline constexpr std::array<BootStep, 13> BootStepTable = {{
    {},
    {"iNiT THe PRoCeSSoR", 4, 4, 2000},
    {"iNiTiaLiZiNG SCReeN FeaTuReS", 5, 2, 2000},
    {"aLLoCaTiNG HiGH MeMoRY", 6, 3, 2550},
    {"DeCoMPReSSiNG GRaPHiC SHaPeS", 7, 20, 1000},
    {"iNiT MiSCeLLaNeouS iNFo", 8, 2, 3000},
    {"DeCoMPReSSiNG THe CoDe", 9, 12, 2000},
    {"aLLoCaTiNG GRaPHiC SHaPeS", 10, 5, 1000},
    {"CaLCuLaTiNG MaTHeMaTiCaL FiGuReS", 11, 13, 2000},
    {"iNiT PaLeTTe", 12, 1, 3000},
    {"uSiNG PRoTeCTeD DoS MoDe", 13, 4, 2000},
    {"CLeaRiNG TaBLeS ", 14, 3, 1000},
    {"PeRFoRMiNG SeLFCHeCKiNG", 16, 10, 1000},
}};

// Plays the whole report, from a cleared screen to the warning line, and leaves it on screen.
void StartupReport();
// Writes `text` as a whole line where the cursor stands, then holds it for `pauseMs`.
void PrintReportLine(std::string_view text, std::uint16_t pauseMs);
// Spins a cursor at column 1 of row 4 for 8 s; leaves its last frame there with the cursor on it.
void SpinCursor();
// One pretend step. Each dot is written with a line end, so the cursor waits at column 1 of the
// row below through every dot's pause; a negative `dotSpan` shows no dots.
void PrintBootStep(std::string_view text, std::uint8_t row, std::int16_t dotSpan,
                   std::uint16_t leadInMs);

}  // namespace intro
